// velmora-credentials from outside: what each command writes, says and exits with.
#include "core/hashed_credentials.h"
#include "settings/credentials_setting.h"
#include "tests/tools/temp_config.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using velmora::testing::runTool;
using velmora::testing::TempConfig;
using velmora::testing::ToolRun;

namespace {

// Sets the process umask for the lifetime of the object; the tool inherits it.
class Umask {
public:
    // umask() sets the new mask and returns the old one in the same call, which is how the value
    // to restore is obtained.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    // A copy would restore the mask a second time, possibly after another change.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

// Stands for a user name in KOI8-R bytes ("КОЛ"), which no QString argument can carry.
const QString kKoi8Name = QStringLiteral("<KOI8-R name>");

// Hidden shows leftover files whose names begin with a dot, and System shows dangling links and
// pipes. Without these two flags QDir leaves such entries out and "nothing left behind" would
// prove little.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                  QDir::System);
}

} // namespace

// Runs the built tool as a separate process for each step and judges it by exit status, output and
// the files it leaves. Where it matters, the files are read back with the program's own reader.
// The statuses expected here are 0 for done, 1 when check finds nothing set, 2 for a refused
// command line or input, 3 for a setting that is there but unusable, and 4 when the file or folder
// cannot be changed.
class CredentialsToolTest : public QObject {
    Q_OBJECT
private slots:
    void init() { config_ = std::make_unique<TempConfig>(); }
    void setWritesWhatSignInAccepts();
    void modesWhateverTheUmask_data();
    void modesWhateverTheUmask();
    void setNeverFollowsALink();
    void setReportsAFailureOnlyWhenItFails();
    void prepareMakesTheFolderOnly_data();
    void prepareMakesTheFolderOnly();
    void stationSettingNeedsRoot();
    void clearRemovesTheFile_data();
    void clearRemovesTheFile();
    void checkSaysWhy_data();
    void checkSaysWhy();
    void refusals_data();
    void refusals();
    void language_data();
    void language();

private:
    QString user() const { return config_->userFile(); }
    // The first station folder, the one that --system writes to.
    QString station() const { return config_->stationFile(1); }
    std::unique_ptr<TempConfig> config_;
};

void CredentialsToolTest::setWritesWhatSignInAccepts() {
    // The name holds a space, a quote, an @ and a backslash, which all need care in a settings
    // file, as well as letters outside ASCII. The password line ends in CR LF, and both characters
    // must be dropped for the later sign-in to succeed.
    const ToolRun run =
        runTool({"set", "--user", "оператор \"@\\", "--password-stdin"}, "Пароль 1\r\n");
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.contains("set in " + user().toUtf8()));
    // The password must not be echoed on either stream, nor stand in the file in the clear.
    QVERIFY(!run.out.contains("Пароль") && !run.err.contains("Пароль"));
    QVERIFY(!TempConfig::read(user()).contains("Пароль"));
    const auto credentials = operatorCredentials(readCredentials(CredentialsFiles::standard()));
    QVERIFY(credentials->accepts("оператор \"@\\", "Пароль 1"));
    // Differs by one trailing space: only the line ending is taken off the password, and spaces in
    // it count.
    QVERIFY(!credentials->accepts("оператор \"@\\", "Пароль 1 "));
    QVERIFY(!credentials->accepts("", ""));
    // No temporary file left beside it.
    QCOMPARE(entries(QFileInfo(user()).path()), QStringList{"velmora.conf"});
}

void CredentialsToolTest::modesWhateverTheUmask_data() {
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 077") << 077;
    QTest::newRow("umask 000") << 0;
    // Takes away every permission bit at creation, so the modes come out right only if the tool
    // sets them explicitly afterwards.
    QTest::newRow("umask 777") << 0777;
}

void CredentialsToolTest::modesWhateverTheUmask() {
    QFETCH(int, mask);
    {
        // Holds for the two runs only, so that the mask does not affect what the test creates
        // later.
        const Umask umask(mode_t(mask & 0777));
        QCOMPARE(runTool({"set", "--user", "a", "--password-stdin"}, "x\n").code, 0);
        QCOMPARE(runTool({"set", "--system", "--user", "s", "--password-stdin"}, "y\n").code, 0);
    }
    // The user's setting is for its owner alone. The station's must be readable by every
    // operator's account, or each of them would be refused at sign-in.
    QCOMPARE(TempConfig::mode(user()), 0600u);
    QCOMPARE(TempConfig::mode(QFileInfo(user()).path()), 0700u);
    QCOMPARE(TempConfig::mode(config_->root() + "/config"), 0700u);
    QCOMPARE(TempConfig::mode(station()), 0644u);
    QCOMPARE(TempConfig::mode(QFileInfo(station()).path()), 0755u);
    QCOMPARE(TempConfig::mode(config_->root() + "/xdg1"), 0755u);

    // A station folder left private by an earlier umask is opened up again.
    QCOMPARE(::chmod(QFile::encodeName(QFileInfo(station()).path()).constData(), 0700), 0);
    // The folder exists by now, so this passes only if the mode is corrected on an existing folder
    // as well as set on a new one.
    QCOMPARE(runTool({"set", "--system", "--user", "s", "--password-stdin"}, "y\n").code, 0);
    QCOMPARE(TempConfig::mode(QFileInfo(station()).path()), 0755u);
}

void CredentialsToolTest::setNeverFollowsALink() {
    const QString target = config_->root() + "/target";
    QVERIFY(TempConfig::write(target, "keep"));
    // Unlike the 0644 that a station file gets, so a mode change that went through the link would
    // show up below.
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(station()).path());

    // A link at the file is replaced by a file of its own; what it pointed to is untouched.
    QDir().mkpath(QFileInfo(station()).path());
    QCOMPARE(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(station()).constData()),
        0);
    QCOMPARE(runTool({"set", "--system", "--user", "s", "--password-stdin"}, "y\n").code, 0);
    // Content and mode are checked separately, since either could be changed through a link
    // without the other.
    QCOMPARE(TempConfig::read(target), QByteArray("keep"));
    QCOMPARE(TempConfig::mode(target), 0600u);
    QVERIFY(!QFileInfo(station()).isSymLink());
    QCOMPARE(TempConfig::mode(station()), 0644u);

    // A link in place of the folder is not followed at all.
    QVERIFY(QDir(QFile::decodeName(folder)).removeRecursively());
    const QString elsewhere = config_->root() + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), folder.constData()), 0);
    const ToolRun run = runTool({"set", "--system", "--user", "s", "--password-stdin"}, "y\n");
    QCOMPARE(run.code, 4);
    QVERIFY2(run.err.contains("symbolic link"), run.err);
    // A setting written through the link would appear here.
    QVERIFY(entries(elsewhere).isEmpty());
    QCOMPARE(TempConfig::mode(elsewhere), 0755u);
    // clear has to refuse the linked folder in the same way, or it could remove a file in the
    // folder behind the link.
    QCOMPARE(runTool({"clear", "--system"}).code, 4);
}

void CredentialsToolTest::setReportsAFailureOnlyWhenItFails() {
    // A folder standing where the file should be: nothing written, no temporary file left.
    QVERIFY(QDir().mkpath(user()));
    // A file cannot be renamed over a folder, so the run fails at its last step, when the new
    // content is already prepared. That makes it the case where a temporary file could be left
    // over.
    ToolRun run = runTool({"set", "--user", "a", "--password-stdin"}, "x\n");
    QCOMPARE(run.code, 4);
    QVERIFY2(run.err.contains("cannot put the new setting in place"), run.err);
    QVERIFY(run.out.isEmpty());
    // The one entry is the folder made above, which bears the file's name.
    QCOMPARE(entries(QFileInfo(user()).path()), QStringList{"velmora.conf"});
    QVERIFY(QFileInfo(user()).isDir());

    // A file where a folder should be.
    QVERIFY(TempConfig::write(config_->root() + "/xdg1", "x"));
    run = runTool({"set", "--system", "--user", "a", "--password-stdin"}, "x\n");
    QCOMPARE(run.code, 4);
    QVERIFY2(run.err.contains("cannot open the folder"), run.err);

    // Success says so and nothing else.
    QVERIFY(QDir(user()).removeRecursively());
    run = runTool({"set", "--user", "a", "--password-stdin"}, "x\n");
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
}

void CredentialsToolTest::prepareMakesTheFolderOnly_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("station");
    QTest::addColumn<bool>("linkThere");
    QTest::addColumn<int>("code");
    // The mode of the prepared folder or, in the row with a link, of the folder the link points
    // to, which has to stay as it was.
    QTest::addColumn<unsigned>("mode");
    QTest::newRow("the user's") << QStringList{"prepare"} << false << false << 0 << 0700u;
    QTest::newRow("the station's")
        << QStringList{"prepare", "--system"} << true << false << 0 << 0755u;
    QTest::newRow("a link in place of the folder")
        << QStringList{"prepare", "--system"} << true << true << 4 << 0755u;
}

void CredentialsToolTest::prepareMakesTheFolderOnly() {
    QFETCH(QStringList, args);
    QFETCH(bool, station);
    QFETCH(bool, linkThere);
    QFETCH(int, code);
    QFETCH(unsigned, mode);
    // The column variable hides the member function of the same name, hence this->.
    const QString folder = QFileInfo(station ? this->station() : user()).path();
    const QString elsewhere = config_->root() + "/elsewhere";
    if (linkThere) {
        QVERIFY(QDir().mkpath(elsewhere));
        // Makes the parent only, because the link itself takes the folder's name.
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(),
                           QFile::encodeName(folder).constData()),
                 0);
    }
    ToolRun run;
    {
        const Umask umask(077); // the modes are the setting's own whatever the umask
        run = runTool(args);
    }
    QCOMPARE(run.code, code);
    if (linkThere) {
        QVERIFY2(run.err.contains("symbolic link"), run.err);
        QVERIFY(entries(elsewhere).isEmpty());
        QCOMPARE(TempConfig::mode(elsewhere), mode);
        // No folder was prepared in this case, so the checks below do not apply.
        return;
    }
    QVERIFY2(run.out.contains("Settings folder ready: " + folder.toUtf8()), run.out);
    QCOMPARE(TempConfig::mode(folder), mode);
    // An empty settings file left here would be worse than none: it counts as unusable and refuses
    // every sign-in.
    QVERIFY(entries(folder).isEmpty());
    // Nothing is set: sign-in still takes two empty fields.
    QCOMPARE(runTool({"check"}).code, 1);
}

void CredentialsToolTest::stationSettingNeedsRoot() {
    if (::geteuid() != 0) {
        QSKIP("needs root, to own the station's folder as an account other than the tool's");
    }
    // Run as root first, so that the folder and a good file exist and belong to root before the
    // other account tries to change them.
    QCOMPARE(runTool({"set", "--system", "--user", "s", "--password-stdin"}, "y\n").code, 0);
    const QByteArray before = TempConfig::read(station());
    // As an operator's account (the program refuses an effective id unlike the real one).
    const auto asOperator = [](const QStringList& args, const QByteArray& input) {
        QProcess process;
        // Changes the user and group ids before the tool starts. Clearing the groups matters too,
        // as the process would otherwise keep root's supplementary groups and any access they
        // give.
        process.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                             "--", VELMORA_CREDENTIALS_TOOL} +
                                     args);
        process.write(input);
        // Gives the tool an end of input, so it cannot wait for more.
        process.closeWriteChannel();
        process.waitForFinished(60000);
        // A crash becomes -1, which matches no expected status, instead of whatever exitCode()
        // holds after one.
        return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                       process.readAllStandardOutput(), process.readAllStandardError()};
    };
    const ToolRun set = asOperator({"set", "--system", "--user", "x", "--password-stdin"}, "z\n");
    const ToolRun clear = asOperator({"clear", "--system"}, {});
    // The folder is there and right: what fails is the writing, and who may do it is said.
    for (const ToolRun& run : {set, clear}) {
        QCOMPARE(run.code, 4);
        QVERIFY2(!run.err.contains("cannot create the folder"), run.err);
        QVERIFY2(run.err.contains("(Permission denied); the station's setting is changed as root"),
                 run.err);
    }
    // Said by set alone, so it is checked outside the loop; clear writes nothing and fails at the
    // removal.
    QVERIFY2(set.err.contains("cannot write"), set.err);
    // The refused commands must leave the file the same to the byte.
    QCOMPARE(TempConfig::read(station()), before);
}

void CredentialsToolTest::clearRemovesTheFile_data() {
    QTest::addColumn<QString>("kind"); // what stands at the file
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("a setting") << "setting" << 0 << QByteArray("removed");
    QTest::newRow("an empty file") << "empty" << 0 << QByteArray("removed");
    QTest::newRow("a link") << "link" << 0 << QByteArray("removed");
    // Having nothing to remove counts as success, so clear can be repeated without an error.
    QTest::newRow("nothing") << "nothing" << 0 << QByteArray("nothing to clear");
    QTest::newRow("a folder") << "folder" << 4 << QByteArray("cannot remove");
}

void CredentialsToolTest::clearRemovesTheFile() {
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QByteArray, said);
    const QString target = config_->root() + "/target";
    // Written for every kind, though only the link uses it, so the check after the run needs no
    // special case.
    QVERIFY(TempConfig::write(target, "keep"));
    QDir().mkpath(QFileInfo(user()).path());
    if (kind == "setting") {
        QCOMPARE(runTool({"set", "--user", "a", "--password-stdin"}, "x\n").code, 0);
    } else if (kind == "empty") {
        QVERIFY(TempConfig::write(user(), {}));
    } else if (kind == "link") {
        QCOMPARE(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(user()).constData()),
            0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(user()));
    }
    const ToolRun run = runTool({"clear"});
    QCOMPARE(run.code, code);
    QVERIFY2((run.out + run.err).contains(said), run.out + run.err);
    // Removing a link must remove the link itself and not the file it points to.
    QCOMPARE(TempConfig::read(target), QByteArray("keep"));
    if (code == 0) {
        // exists() follows a link while isSymLink() looks at the link itself, so together they
        // show that nothing is left under the name, not even a dangling link.
        QVERIFY(!QFileInfo(user()).exists() && !QFileInfo(user()).isSymLink());
        QCOMPARE(runTool({"check"}).code, 1);
        // Back to the state with no setting, where two empty fields sign in. A damaged or emptied
        // file would refuse them.
        QVERIFY(
            operatorCredentials(readCredentials(CredentialsFiles::standard()))->accepts("", ""));
    }
}

void CredentialsToolTest::checkSaysWhy_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");       // "user", "station1", "station2"
    QTest::addColumn<QByteArray>("content"); // "-" for none
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<int>("limitKiB"); // the tool's address space, as ulimit -v sets it; 0: none
    const QByteArray hash(hashPassword("pw")->c_str());
    const QByteArray good = "[OperatorCredentials]\nUserName=op\nPasswordHash=\"" + hash + "\"\n";
    const auto withHash = [](const QByteArray& lines, const QByteArray& hash) {
        return "[OperatorCredentials]\n" + lines + "PasswordHash=\"" + hash + "\"\n";
    };
    const QByteArray emptyHash(hashPassword("")->c_str());
    QTest::newRow("not set") << QStringList{"check"} << "user" << QByteArray("-") << 1
                             << QByteArray("Not set: sign-in accepts only two empty fields.") << 0;
    QTest::newRow("set") << QStringList{"check"} << "user" << good << 0
                         << QByteArray(
                                "for the user name \"op\"; the password hash is well-formed.")
                         << 0;
    QTest::newRow("empty") << QStringList{"check"} << "user" << QByteArray() << 3
                           << QByteArray("unusable: it is empty. Every sign-in is refused.") << 0;
    QTest::newRow("misspelt section")
        << QStringList{"check"} << "user" << QByteArray("[OperatorCredential]\n") << 3
        << QByteArray("line 1 is not part of an [OperatorCredentials] setting") << 0;
    QTest::newRow("no hash") << QStringList{"check"} << "user"
                             << QByteArray("[OperatorCredentials]\nUserName=op\n") << 3
                             << QByteArray("it has no password hash") << 0;
    // Only the passes are past the limit: 100000 against 8, while m=65536 is below 262144 and p=1
    // is just allowed. The message still lists all three values beside their limits.
    QTest::newRow("passes far past")
        << QStringList{"check"} << "user" << QByteArray(good).replace("t=2", "t=100000") << 3
        << QByteArray("asks for m=65536 (KiB), t=100000, p=1, past the most accepted, m=262144, "
                      "t=8, p=1")
        << 0;
    QTest::newRow("second station entry, damaged")
        << QStringList{"check"} << "station2" << QByteArray("\x01\xff") << 3
        << QByteArray("xdg2/Velmora/velmora.conf but unusable: it is not UTF-8 text") << 0;
    // The file is in the second station folder, so --system must look through all station entries
    // and not only the one it writes to.
    QTest::newRow("station only, with --system")
        << QStringList{"check", "--system"} << "station2" << good << 0
        << QByteArray("xdg2/Velmora/velmora.conf for the user name") << 0;
    // With --system a user's setting does not count, even a good one, so the status is 1.
    QTest::newRow("user's only, with --system")
        << QStringList{"check", "--system"} << "user" << good << 1 << QByteArray("Not set") << 0;
    // What is wrong with a line, said for each way it can be wrong.
    QTest::newRow("key repeated") << QStringList{"check"} << "user" << good + "UserName=x\n"
                                  << 3
                                  << QByteArray("line 4 sets a key that an earlier line already")
                                  << 0;
    QTest::newRow("unknown key") << QStringList{"check"} << "user" << good + "Password=x\n"
                                 << 3 << QByteArray("line 4 sets a key other than UserName and")
                                 << 0;
    QTest::newRow("no equals sign")
        << QStringList{"check"} << "user" << withHash("UserName\n", hash) << 3
        << QByteArray("line 2 is not of the form Key=Value") << 0;
    QTest::newRow("a list for a value")
        << QStringList{"check"} << "user" << withHash("UserName=a, b\n", hash) << 3
        << QByteArray("the value on line 2 is not plain text") << 0;
    QTest::newRow("byte order mark")
        << QStringList{"check"} << "user"
        << "\xEF\xBB\xBF" + good << 3 << QByteArray("it begins with a byte order mark") << 0;
    QTest::newRow("user name with a newline, edited in")
        << QStringList{"check"} << "user" << withHash("UserName=\"a\\nb\"\n", hash) << 3
        << QByteArray("the user name cannot be typed in the sign-in field") << 0;
    // Usable, but what it means is said.
    QTest::newRow("empty password")
        << QStringList{"check"} << "user" << withHash("UserName=op\n", emptyHash) << 0
        << QByteArray("Note: the password is empty") << 0;
    QTest::newRow("empty user name and password")
        << QStringList{"check"} << "user" << withHash("UserName=\n", emptyHash) << 0
        << QByteArray("\"velmora-credentials clear\" removes the setting") << 0;
    // Under a memory limit the hash cannot be checked: sign-in would refuse the right password.
    QTest::newRow("hash needs more memory than the process may use")
        << QStringList{"check"} << "user" << good << 3
        << QByteArray("needs 64 MiB of memory, more than this process may use") << 80000;
    // The password hash never appears in what the tool says.
    QTest::newRow("hash not shown")
        << QStringList{"check"} << "user" << good << 0 << QByteArray() << 0;
}

void CredentialsToolTest::checkSaysWhy() {
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QByteArray, said);
    QFETCH(int, limitKiB);
#if defined(__SANITIZE_ADDRESS__)
    if (limitKiB != 0) {
        QSKIP("the sanitizers' own reservations do not fit in a limited address space");
    }
#endif
    // Rows marked "-" write no file, which is what "not set" needs; an empty content writes an
    // empty file.
    if (content != "-") {
        QVERIFY(TempConfig::write(file == "user"       ? user()
                                  : file == "station1" ? station()
                                                       : config_->stationFile(2),
                                  content));
    }
    // No input and no extra environment; a limit of 0 leaves the address space alone.
    const ToolRun run = runTool(args, {}, {}, rlim_t(limitKiB));
    QCOMPARE(run.code, code);
    // Searches standard output only: what check finds is its result and goes there, even when the
    // setting is unusable. Standard error is added just to explain a failure.
    QVERIFY2(run.out.contains(said), run.out + run.err);
    // Holds for every row. An encoded hash begins with the name of its algorithm, so a hash
    // printed in full would be caught here.
    QVERIFY(!run.out.contains("argon2"));
}

void CredentialsToolTest::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("said");
    // refusals() takes the expected name from the third argument, so every row whose set succeeds
    // must keep the name in that place.
    const QStringList set{"set", "--user", "op", "--password-stdin"};
    QTest::newRow("no command") << QStringList{} << QByteArray() << 2 << QByteArray("Usage:");
    QTest::newRow("unknown command")
        << QStringList{"show"} << QByteArray() << 2 << QByteArray("unknown command show");
    QTest::newRow("unknown option")
        << QStringList{"check", "--all"} << QByteArray() << 2 << QByteArray("unknown option --all");
    // The option is the last argument, and without a value after it, it is reported as unknown.
    QTest::newRow("user without value")
        << QStringList{"set", "--user"} << QByteArray() << 2 << QByteArray("unknown option --user");
    // No input at all is refused, while a lone newline, in the row "empty password", is a password
    // of no characters.
    QTest::newRow("no password on stdin")
        << set << QByteArray() << 2 << QByteArray("no password on standard input");
    // The length is given because the constructor would otherwise stop at the NUL and pass on "ab"
    // alone. The 6 bytes are a, b, NUL, c, d and the newline.
    QTest::newRow("password with a NUL")
        << set << QByteArray("ab\0cd\n", 6) << 2 << QByteArray("NUL character");
    QTest::newRow("password not UTF-8")
        << set << QByteArray("\xff\xfe\n") << 2 << QByteArray("not UTF-8");
    // One character past the limit; the newline is not counted.
    QTest::newRow("password of 32,768 characters") << set << QByteArray(32768, 'x') + "\n"
                                                   << 2 << QByteArray("longer than the 32,767");
    // Counted as the field counts them: a character outside the BMP takes two.
    QTest::newRow("password of 16,384 emoji")
        << set << QByteArray("\xf0\x9f\x98\x80").repeated(16384) + "\n"
        << 2 << QByteArray("longer than the 32,767");
    // Each letter takes two bytes in UTF-8, so this is 65534 bytes of password and still accepted.
    // A limit counted in bytes would refuse it.
    QTest::newRow("password of 32,767 characters") << set << QByteArray("я").repeated(32767) + "\n"
                                                   << 0 << QByteArray("set in");
    QTest::newRow("password without a final newline")
        << set << QByteArray("pw") << 0 << QByteArray("set in");
    // Names that a settings file can hold only with quoting or escaping. A leading @ would
    // otherwise look like a typed value, outer spaces would be trimmed, and quotes, semicolons or
    // commas would be read as syntax.
    const std::pair<const char*, const char*> storableNames[] = {
        {"user name with a leading @", "@op"},
        {"user name with a tab", "op\tone"},
        {"user name with outer spaces", " op "},
        {"user name with quotes and backslashes", "\"op\" \\;,=#"},
    };
    for (const auto& [row, name] : storableNames) {
        QTest::newRow(row) << QStringList{"set", "--user", QString::fromUtf8(name),
                                          "--password-stdin"}
                           << QByteArray("pw\n") << 0 << QByteArray("set in");
    }
    QTest::newRow("user name with a newline")
        << QStringList{"set", "--user", "a\nb", "--password-stdin"} << QByteArray("pw\n") << 2
        << QByteArray("cannot hold this user name");
    // The name has the same limit as the password, 32,767 characters, and this is one more.
    QTest::newRow("user name of 32,768 characters")
        << QStringList{"set", "--user", QString(32768, 'u'), "--password-stdin"}
        << QByteArray("pw\n") << 2 << QByteArray("cannot hold this user name");
    // Given on the command line in another encoding, as a KOI8-R terminal sends it.
    QTest::newRow("user name not UTF-8")
        << QStringList{"set", "--user", kKoi8Name, "--password-stdin"} << QByteArray("pw\n") << 2
        << QByteArray("cannot hold this user name");
    QTest::newRow("empty password")
        << set << QByteArray("\n") << 0 << QByteArray("Note: the password is empty");
    // Allowed as well, but it differs little from having no setting, so the tool points to clear.
    QTest::newRow("empty user name and password")
        << QStringList{"set", "--user", "", "--password-stdin"} << QByteArray("\n") << 0
        << QByteArray("\"velmora-credentials clear\" removes the setting instead");
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0
                          << QByteArray("Exit status:");
}

void CredentialsToolTest::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QByteArray, said);
    ToolRun run;
    // The placeholder never reaches the tool; this branch replaces the whole command line.
    if (args.contains(kKoi8Name)) {
        // Through a shell, which passes the bytes on as they are.
        QProcess shell;
        // The argument after the script becomes $0, here the path of the tool. The inner printf
        // turns the octal escapes into raw bytes, and the outer one feeds the password to standard
        // input. A pipeline exits with the status of its last command, so the code seen is the
        // tool's.
        shell.start("/bin/sh", {"-c",
                                "printf 'pw\\n' | \"$0\" set --user \"$(printf "
                                "'\\353\\300\\314')\" --password-stdin",
                                VELMORA_CREDENTIALS_TOOL});
        QVERIFY(shell.waitForFinished(60000));
        run = {shell.exitCode(), shell.readAllStandardOutput(), shell.readAllStandardError()};
    } else {
        run = runTool(args, input);
    }
    QCOMPARE(run.code, code);
    // Both streams are searched, since errors and results may go to different ones.
    QVERIFY2((run.out + run.err).contains(said), run.out + run.err);
    // The file exists exactly when a set succeeded: a refused one leaves nothing behind, and
    // --help, though it exits with 0, writes nothing.
    QCOMPARE(QFileInfo::exists(user()), code == 0 && args.value(0) == "set");
    if (code == 0 && args.value(0) == "set") {
        const StoredCredentials stored = readCredentials(user());
        QCOMPARE(stored.state, StoredCredentials::Valid);
        // Compares the name read back with the one given, which shows that quoting and escaping
        // are undone exactly. For " op " the two outer spaces must survive.
        QCOMPARE(QString::fromStdString(stored.user), args.at(2));
    }
}

void CredentialsToolTest::language_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("said");
    const QStringList check{"check"};
    const QByteArray russian = "Не заданы: вход принимает только два пустых поля.";
    const QByteArray english = "Not set: sign-in accepts only two empty fields.";
    // Qt takes the language from the variables themselves, LC_ALL before LC_MESSAGES before
    // LANG, so no Russian locale need be generated for the C library.
    QTest::newRow("LANG Russian") << QStringList{"LANG=ru_RU.UTF-8"} << check << russian;
    QTest::newRow("LC_ALL Russian")
        << QStringList{"LANG=C", "LC_ALL=ru_RU.UTF-8"} << check << russian;
    QTest::newRow("LC_MESSAGES Russian")
        << QStringList{"LANG=C", "LC_MESSAGES=ru_RU.UTF-8"} << check << russian;
    QTest::newRow("C") << QStringList{"LANG=C"} << check << english;
    // The reverse of the second row: LC_ALL decides even when it turns the translation off.
    QTest::newRow("LC_ALL C beats LANG")
        << QStringList{"LANG=ru_RU.UTF-8", "LC_ALL=C"} << check << english;
    QTest::newRow("no translation: English") << QStringList{"LANG=de_DE.UTF-8"} << check << english;
    QTest::newRow("help in Russian") << QStringList{"LANG=ru_RU.UTF-8"} << QStringList{"--help"}
                                     << QByteArray("Использование: velmora-credentials КОМАНДА");
    // Covers a message for a refused command, besides the results and the help text.
    QTest::newRow("error in Russian") << QStringList{"LANG=ru_RU.UTF-8"} << QStringList{"show"}
                                      << QByteArray("неизвестная команда show (см. --help)");
}

void CredentialsToolTest::language() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, said);
    // Blanks the variables first, so that the language of whoever runs the tests does not leak in.
    // The row's own settings are added after these to take their place; with only LANG set in a
    // row, LC_ALL and LC_MESSAGES stay empty and cannot override it.
    QStringList env{"LANG=", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="};
    env += environment;
    const ToolRun run = runTool(args, {}, env);
    QVERIFY2((run.out + run.err).contains(said), run.out + run.err);
}

// The tests need an event loop for their child processes but no display.
QTEST_GUILESS_MAIN(CredentialsToolTest)
#include "credentials_tool_test.moc"
