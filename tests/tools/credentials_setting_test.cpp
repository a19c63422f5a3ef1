// The credentials setting as the program reads it: which files count and what each damaged
// form of one leads to.
#include "core/hashed_credentials.h"
#include "settings/credentials_setting.h"
#include "tests/tools/temp_config.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using velmora::testing::TempConfig;
using velmora::testing::Unprivileged;

// Table-driven tests that put settings files, folders, links and pipes in place under a temporary
// configuration, read them back as the program does, and check what sign-in then accepts. A test's
// _data function fills a table first; the test itself then runs once for each row, on the fresh
// TempConfig that init() makes. The path runs from the files and the XDG variables through
// CredentialsFiles::standard() and readCredentials() to operatorCredentials(), whose accepts()
// gives the final answer. The last two tests stop earlier and compare only the list of paths. The
// enums are declared as metatypes because table columns hold their values as QVariant data.
Q_DECLARE_METATYPE(velmora::StoredCredentials::State)
Q_DECLARE_METATYPE(velmora::StoredCredentials::Fault)

namespace {

// How a row puts its settings file in place.
enum class Place {
    Content,             // a file with the row's content
    DanglingLink,        // a symbolic link to nothing
    LinkToContent,       // a symbolic link to a file with the row's content
    FolderAtFile,        // a folder where the file should be
    Fifo,                // a named pipe where the file should be
    Unreadable,          // the row's content, mode 0000
    FolderUnenterable,   // the row's content in a folder of mode 0000
    PrivateStationStyle, // the row's content in a folder of mode 0700, as umask 077 made it
    FileAtFolder,        // a file where the folder should be
    LinkAtFolder,        // the folder a dangling symbolic link
};

} // namespace
// Stays outside the unnamed namespace because the macro specialises a template of Qt's global
// namespace, which cannot be done from inside another one.
Q_DECLARE_METATYPE(Place)

class CredentialsSettingTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each row, not only before each test function, so files placed by
    // one row are gone for the next. The _data functions run before it, so a row cannot hold a
    // path taken from config_.
    void init() { config_ = std::make_unique<TempConfig>(); }
    void aSettingsFile_data();
    void aSettingsFile();
    void whichFileApplies_data();
    void whichFileApplies();
    void stationFoldersFollowTheBaseDirectoryRules_data();
    void stationFoldersFollowTheBaseDirectoryRules();
    void userFileFollowsTheBaseDirectoryRules_data();
    void userFileFollowsTheBaseDirectoryRules();

private:
    // Computed once and shared by the rows, as one hash takes 64 MiB of work (m=65536 KiB). Rows
    // damage it by replacing "m=65536", "t=2" or "p=1", so a change of hashPassword's parameters
    // would turn those replacements into no-ops and their rows would then fail as Valid.
    static QByteArray goodHash() {
        static const QByteArray hash(hashPassword("secret")->c_str());
        return hash;
    }
    // The hash is quoted because its encoded form has commas between the parameters, and a bare
    // value with commas reads as a list. The name goes in exactly as given, so a row that needs
    // quotes or escapes around it must bring its own.
    static QByteArray setting(const QByteArray& user, const QByteArray& hash) {
        return "[OperatorCredentials]\nUserName=" + user + "\nPasswordHash=\"" + hash + "\"\n";
    }
    void place(const QString& file, Place how, const QByteArray& content);

    std::unique_ptr<TempConfig> config_;
};

// Works from the outside in: the folder's parent, then the folder, then what stands at the file,
// and the modes last. A failed QVERIFY or QCOMPARE returns from this helper only, so the caller
// has to ask QTest::currentTestFailed() before it goes on.
void CredentialsSettingTest::place(const QString& file, Place how, const QByteArray& content) {
    const QString folder = QFileInfo(file).path();
    const QByteArray path = QFile::encodeName(file);
    // Written only for LinkToContent. For the two dangling kinds it must not exist, or their links
    // would lead somewhere.
    const QByteArray elsewhere = QFile::encodeName(config_->root() + "/elsewhere.conf");
    QDir().mkpath(QFileInfo(folder).path());
    // These two kinds put something else under the folder's own name, so that name has to be free.
    // The parent is still needed, since symlink() makes no folders.
    if (how != Place::FileAtFolder && how != Place::LinkAtFolder) {
        QDir().mkpath(folder);
    }
    switch (how) {
    case Place::Content:
    case Place::Unreadable:
    case Place::FolderUnenterable:
    case Place::PrivateStationStyle:
        QVERIFY(TempConfig::write(file, content));
        break;
    case Place::DanglingLink:
        QCOMPARE(::symlink(elsewhere.constData(), path.constData()), 0);
        break;
    case Place::LinkToContent:
        QVERIFY(TempConfig::write(QFile::decodeName(elsewhere), content));
        QCOMPARE(::symlink(elsewhere.constData(), path.constData()), 0);
        break;
    case Place::FolderAtFile:
        QVERIFY(QDir().mkpath(file));
        break;
    // A plain open of a pipe for reading waits until a writer comes, and none does here. The
    // reader has to notice what kind of file it is before it reads, or the test hangs.
    case Place::Fifo:
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        break;
    case Place::FileAtFolder:
        QVERIFY(TempConfig::write(folder, content));
        break;
    case Place::LinkAtFolder:
        QCOMPARE(::symlink(elsewhere.constData(), QFile::encodeName(folder).constData()), 0);
        break;
    }
    const QByteArray folderPath = QFile::encodeName(folder);
    // Modes change only after the content is written: without root, nothing could be created in a
    // folder of mode 0000 any more.
    if (how == Place::Unreadable) {
        QCOMPARE(::chmod(path.constData(), 0), 0);
    } else if (how == Place::FolderUnenterable) {
        QCOMPARE(::chmod(folderPath.constData(), 0), 0);
    } else if (how == Place::PrivateStationStyle) {
        // Mode 0700 shuts out accounts other than the owner, so this kind shows a fault only when
        // the reader is not the account that made the folder.
        QCOMPARE(::chmod(folderPath.constData(), 0700), 0);
    }
}

void CredentialsSettingTest::aSettingsFile_data() {
    QTest::addColumn<Place>("how");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<StoredCredentials::State>("state");
    QTest::addColumn<StoredCredentials::Fault>("fault");
    using S = StoredCredentials;
    const QByteArray good = setting("op", goodHash());
    // The order of the values must match the order of the addColumn calls above, since QtTest
    // assigns them to columns by position.
    const auto row = [](const char* name, Place how, const QByteArray& content, S::State state,
                        S::Fault fault) {
        QTest::newRow(name) << how << content << state << fault;
    };
    row("well-formed", Place::Content, good, S::Valid, S::NoFault);
    // The hash comes before the name here: the order of the two keys does not matter.
    row("as the earlier tool wrote it", Place::Content,
        "[OperatorCredentials]\nPasswordHash=\"" + goodHash() + "\"\nUserName=op\n", S::Valid,
        S::NoFault);
    row("quoted name, comments, CRLF", Place::Content,
        "; station\r\n[OperatorCredentials]\r\nUserName = \"op\"\r\n\r\nPasswordHash=\"" +
            goodHash() + "\"\r\n",
        S::Valid, S::NoFault);
    row("symbolic link to a good file", Place::LinkToContent, good, S::Valid, S::NoFault);
    // A file of no bytes is Malformed, not the same as no file. It refuses sign-in, where a
    // missing file would let the next one be looked at.
    row("empty", Place::Content, "", S::Malformed, S::Empty);
    row("blank lines only", Place::Content, "\n \n\t\n", S::Malformed, S::Empty);
    // Both keys are missing, and the name is the one reported.
    row("section header only", Place::Content, "[OperatorCredentials]\n", S::Malformed,
        S::NoUserName);
    row("misspelt section", Place::Content,
        setting("op", goodHash()).replace("Operator", "Operater"), S::Malformed, S::Unparsable);
    row("other settings only", Place::Content, "[General]\nx=1\n", S::Malformed, S::Unparsable);
    row("another section after it", Place::Content, good + "[General]\nx=1\n", S::Malformed,
        S::Unparsable);
    // Neither the first nor the last value wins; a repeated key spoils the whole setting.
    row("key repeated", Place::Content, good + "UserName=other\n", S::Malformed, S::Unparsable);
    row("unknown key", Place::Content, good + "Password=secret\n", S::Malformed, S::Unparsable);
    row("random bytes", Place::Content, QByteArray::fromHex("9f3a00c4e1ff10275b4f70657261746f72"),
        S::Malformed, S::NotText);
    row("random text", Place::Content, "q8#kd=ZZ\n[x\n=\n", S::Malformed, S::Unparsable);
    row("name without hash", Place::Content, "[OperatorCredentials]\nUserName=op\n", S::Malformed,
        S::NoPasswordHash);
    row("hash without name", Place::Content,
        "[OperatorCredentials]\nPasswordHash=\"" + goodHash() + "\"\n", S::Malformed,
        S::NoUserName);
    // The mark is itself valid UTF-8 and all after it is good, so the fault has to name the mark
    // and not NotText.
    row("byte order mark", Place::Content, "\xEF\xBB\xBF" + good, S::Malformed, S::ByteOrderMark);
    // The file holds a backslash and an n inside the quotes, not a line break. The line therefore
    // parses, and the newline appears only once the escape is undone, which is why the name is at
    // fault and not the syntax.
    row("user name with a newline, edited in", Place::Content, setting("\"a\\nb\"", goodHash()),
        S::Malformed, S::UnusableUserName);
    row("user name with a backspace, edited in", Place::Content, setting("\"a\\bb\"", goodHash()),
        S::Malformed, S::UnusableUserName);
    row("password in the clear", Place::Content, setting("op", "secret"), S::Malformed,
        S::NotAHash);
    row("truncated hash", Place::Content, setting("op", goodHash().left(30)), S::Malformed,
        S::NotAHash);
    row("hash as a list", Place::Content, "[OperatorCredentials]\nUserName=op\nPasswordHash=a, b\n",
        S::Malformed, S::Unparsable);
    // This is how QSettings marks a value of another type. It is refused as a form, though the
    // name inside the brackets would be usable.
    row("typed value", Place::Content, setting("@ByteArray(op)", goodHash()), S::Malformed,
        S::Unparsable);
    // 4194304 KiB is 4 GiB, 64 times the good hash's memory. The cost has to be judged from the
    // text alone, before any hashing is tried.
    row("memory far past", Place::Content,
        setting("op", QByteArray(goodHash()).replace("m=65536", "m=4194304")), S::Malformed,
        S::HashTooCostly);
    row("passes far past", Place::Content,
        setting("op", QByteArray(goodHash()).replace("t=2", "t=4000000000")), S::Malformed,
        S::HashTooCostly);
    row("lanes past", Place::Content, setting("op", QByteArray(goodHash()).replace("p=1", "p=64")),
        S::Malformed, S::HashTooCostly);
    // Twenty nines exceed the largest 64-bit number, about 1.8e19, so the count cannot be read and
    // the text is no hash at all. The 4000000000 above still fits in 32 bits, so it is read and
    // then found too costly.
    row("cost overflowing", Place::Content,
        setting("op", QByteArray(goodHash()).replace("t=2", "t=99999999999999999999")),
        S::Malformed, S::NotAHash);
    // Adds 2097152 semicolons after the final newline of a good setting. They form one comment
    // line, so nothing but the size is wrong.
    row("too large", Place::Content, good + QByteArray(2 << 20, ';'), S::Malformed, S::TooLarge);
    row("dangling symbolic link", Place::DanglingLink, {}, S::Malformed, S::DanglingLink);
    row("folder in its place", Place::FolderAtFile, {}, S::Malformed, S::NotAFile);
    row("named pipe in its place", Place::Fifo, {}, S::Malformed, S::NotAFile);
    // Here the file can be seen but not opened. In the next two rows the folder blocks even the
    // look at it, which is a fault of its own, CannotLook.
    row("unreadable", Place::Unreadable, good, S::Malformed, S::Unreadable);
    row("in a folder that cannot be entered", Place::FolderUnenterable, good, S::Malformed,
        S::CannotLook);
    row("in a folder only its owner can enter", Place::PrivateStationStyle, good, S::Malformed,
        S::CannotLook);
    row("a file in place of its folder", Place::FileAtFolder, good, S::Malformed,
        S::FolderInTheWay);
    row("its folder a dangling link", Place::LinkAtFolder, {}, S::Malformed, S::FolderInTheWay);
}

// Only a usable name and hash sign in; anything else that is there refuses every sign-in,
// the empty fields included, and never falls back to the user's file.
void CredentialsSettingTest::aSettingsFile() {
    QFETCH(Place, how);
    QFETCH(QByteArray, content);
    QFETCH(StoredCredentials::State, state);
    QFETCH(StoredCredentials::Fault, fault);
    // Without root the test account would own the folder and could enter it, so the row would read
    // a good setting.
    if (how == Place::PrivateStationStyle && ::geteuid() != 0) {
        QSKIP("needs root, to own the folder as an account other than the reader's");
    }
    // A trap for a fallback: this user's file has an empty name and a good hash. If the reader
    // passed over the damaged station file, the reported file would differ and an empty name with
    // "secret" would sign in.
    QVERIFY(TempConfig::write(config_->userFile(), setting("", goodHash())));
    place(config_->stationFile(1), how, content);
    if (QTest::currentTestFailed()) {
        return;
    }
    StoredCredentials stored;
    {
        // Root is not held back by mode bits and would read the files of mode 0000 without
        // trouble. The object lives for the read alone, so the comparisons come after the block.
        const Unprivileged asOperator;
        if (!asOperator.effective()) {
            QSKIP("cannot drop root's privileges to read as an operator");
        }
        stored = readCredentials(CredentialsFiles::standard());
    }
    // The station's path is reported for damaged files too, since the file that decides is the one
    // found first and not the first good one.
    QCOMPARE(stored.file, config_->stationFile(1));
    QCOMPARE(stored.state, state);
    QCOMPARE(stored.fault, fault);
    const auto credentials = operatorCredentials(stored);
    QCOMPARE(credentials->accepts("op", "secret"), state == StoredCredentials::Valid);
    // Two empty fields are what sign-in takes when nothing is set, so accepting them here would
    // mean a damaged setting was treated as none.
    QVERIFY(!credentials->accepts("", ""));
    QVERIFY(!credentials->accepts("", "secret"));
}

void CredentialsSettingTest::whichFileApplies_data() {
    QTest::addColumn<QByteArray>("station1");
    QTest::addColumn<QByteArray>("station2");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("accepted"); // "name password", or empty when all are refused
    QTest::addColumn<QByteArray>("dirs");  // XDG_CONFIG_DIRS: the test's own, or "-" for unset
    // Marks a file that is not written at all, as opposed to an empty QByteArray, which writes an
    // empty file.
    const QByteArray none = "-";
    // Each file gets its own name and password, so the pair that signs in tells which file was
    // used.
    const QByteArray a = setting("a", hashPassword("pa")->c_str());
    const QByteArray b = setting("b", hashPassword("pb")->c_str());
    const QByteArray u = setting("u", hashPassword("pu")->c_str());
    // Left null on purpose: isNull() tells it from QByteArray(""), which sets the variable to an
    // empty value in the last row.
    const QByteArray own; // TempConfig's
    // A single space splits into two empty parts, the empty name and password. The empty string in
    // the damaged rows equals none of the pairs tried, so there all four must be refused.
    QTest::newRow("nothing anywhere") << none << none << none << " " << own;
    QTest::newRow("user only") << none << none << u << "u pu" << own;
    QTest::newRow("first station entry") << a << none << u << "a pa" << own;
    QTest::newRow("second station entry") << none << b << u << "b pb" << own;
    QTest::newRow("both station entries") << a << b << u << "a pa" << own;
    QTest::newRow("damaged first entry") << QByteArray() << b << u << "" << own;
    QTest::newRow("damaged second entry") << none << QByteArray("[x]") << u << "" << own;
    QTest::newRow("damaged user file") << none << none << QByteArray() << "" << own;
    // The station's own folder binds whatever XDG_CONFIG_DIRS says.
    QTest::newRow("station's folder left out of XDG_CONFIG_DIRS")
        << a << b << u << "a pa" << QByteArray("/nonexistent/xdg");
    QTest::newRow("XDG_CONFIG_DIRS unset") << a << none << u << "a pa" << QByteArray("-");
    QTest::newRow("XDG_CONFIG_DIRS empty") << a << none << u << "a pa" << QByteArray("");
}

void CredentialsSettingTest::whichFileApplies() {
    QFETCH(QByteArray, station1);
    QFETCH(QByteArray, station2);
    QFETCH(QByteArray, user);
    QFETCH(QString, accepted);
    QFETCH(QByteArray, dirs);
    if (dirs == "-") {
        qunsetenv("XDG_CONFIG_DIRS");
    } else if (!dirs.isNull()) {
        qputenv("XDG_CONFIG_DIRS", dirs);
    }
    const QList<std::pair<QString, QByteArray>> files{{config_->stationFile(1), station1},
                                                      {config_->stationFile(2), station2},
                                                      {config_->userFile(), user}};
    for (const auto& [file, content] : files) {
        if (content != "-") {
            QVERIFY(TempConfig::write(file, content));
        }
    }
    const auto credentials = operatorCredentials(readCredentials(CredentialsFiles::standard()));
    // Tries every pair in each row, so a row also proves that the files passed over are without
    // effect: with "a pa" expected, "b pb" and "u pu" must fail.
    for (const QString& pair : {QStringLiteral(" "), QStringLiteral("a pa"), QStringLiteral("b pb"),
                                QStringLiteral("u pu")}) {
        const QStringList parts = pair.split(QLatin1Char(' '));
        QCOMPARE(credentials->accepts(parts[0].toStdString(), parts[1].toStdString()),
                 pair == accepted);
    }
}

void CredentialsSettingTest::stationFoldersFollowTheBaseDirectoryRules_data() {
    // "S" stands for the station's own folder (the test's, in place of /etc/xdg).
    QTest::addColumn<QByteArray>("dirs");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("unset") << QByteArray() << QStringList{"S"};
    QTest::newRow("three entries, in order") << QByteArray("/opt/a:/etc/xdg:/srv/b/")
                                             << QStringList{"S", "/opt/a", "/etc/xdg", "/srv/b"};
    // Splitting at the colons gives two empty entries, "rel/x", "/opt/a" and one more empty entry;
    // only the absolute one is kept.
    QTest::newRow("empty and relative entries ignored")
        << QByteArray("::rel/x:/opt/a:") << QStringList{"S", "/opt/a"};
    QTest::newRow("relative entries only") << QByteArray("rel") << QStringList{"S"};
    QTest::newRow("without the station's folder")
        << QByteArray("/nonexistent") << QStringList{"S", "/nonexistent"};
    // The doubled slash is cleaned away before the comparison, so the folder is not listed twice.
    QTest::newRow("the station's folder again, spelt otherwise")
        << QByteArray("S//:/opt/a") << QStringList{"S", "/opt/a"};
}

void CredentialsSettingTest::stationFoldersFollowTheBaseDirectoryRules() {
    QFETCH(QByteArray, dirs);
    QFETCH(QStringList, folders);
    const QString station = config_->root() + "/xdg1";
    // Replaces every capital S in the value, so no other entry of a row may contain one.
    qputenv("XDG_CONFIG_DIRS", QByteArray(dirs).replace("S", station.toUtf8()));
    QStringList files;
    for (const QString& folder : folders) {
        files << (folder == "S" ? station : folder) + "/Velmora/velmora.conf";
    }
    const CredentialsFiles standard = CredentialsFiles::standard();
    QCOMPARE(standard.system, files);
    // The first entry is the station's own folder in every row, so the target does not depend on
    // XDG_CONFIG_DIRS.
    QCOMPARE(standard.systemTarget(), files.first());
    QCOMPARE(standard.user, config_->userFile());
}

void CredentialsSettingTest::userFileFollowsTheBaseDirectoryRules_data() {
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("file"); // "~" for $HOME
    // The trailing slash must not leave a doubled one in the path, as the paths are compared as
    // text.
    QTest::newRow("absolute") << QByteArray("/opt/c/") << "/opt/c/Velmora/velmora.conf";
    QTest::newRow("relative, ignored") << QByteArray("rel/c") << "~/.config/Velmora/velmora.conf";
    QTest::newRow("empty") << QByteArray("") << "~/.config/Velmora/velmora.conf";
}

void CredentialsSettingTest::userFileFollowsTheBaseDirectoryRules() {
    QFETCH(QByteArray, configHome);
    QFETCH(QString, file);
    qputenv("XDG_CONFIG_HOME", configHome);
    QCOMPARE(CredentialsFiles::standard().user, file.replace("~", QDir::homePath()));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(CredentialsSettingTest)
#include "credentials_setting_test.moc"
