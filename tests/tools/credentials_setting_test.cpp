#include "credentials_setting.h"
#include "hashed_credentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

Q_DECLARE_METATYPE(velmora::StoredCredentials::State)

class CredentialsSettingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readingAFile_data();
    void readingAFile();
    void stationSettingComesFirst();
    void absentMeansTheEmptyDefault();
    void toolWritesWhatTheProgramAccepts();
    void toolSetsOwnerOnlyAndStationReadable();
    void toolClearAndCheck();
    void toolErrors_data();
    void toolErrors();

private:
    QString userFile() const { return home_->path() + "/config/Velmora/velmora.conf"; }
    QString systemFile() const { return home_->path() + "/xdg/Velmora/velmora.conf"; }
    void writeFile(const QString& path, const QByteArray& content);
    int tool(const QStringList& args, const QByteArray& input = {}, QByteArray* output = nullptr);

    std::unique_ptr<QTemporaryDir> home_;
};

void CredentialsSettingTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", (home_->path() + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (home_->path() + "/xdg").toUtf8());
}

void CredentialsSettingTest::writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

int CredentialsSettingTest::tool(const QStringList& args, const QByteArray& input,
                                 QByteArray* output) {
    QProcess process;
    process.setProgram(QStringLiteral(VELMORA_CREDENTIALS_TOOL));
    process.setArguments(args);
    process.start();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(20000);
    if (output != nullptr) {
        *output = process.readAllStandardOutput() + process.readAllStandardError();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void CredentialsSettingTest::readingAFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<StoredCredentials::State>("state");
    const QByteArray good = QByteArray(hashPassword("secret")->c_str());
    QTest::newRow("well-formed") << "[OperatorCredentials]\nUserName=op\nPasswordHash=\"" + good +
                                        "\"\n"
                                 << StoredCredentials::Valid;
    QTest::newRow("empty user name")
        << "[OperatorCredentials]\nUserName=\nPasswordHash=\"" + good + "\"\n"
        << StoredCredentials::Valid;
    QTest::newRow("other settings only")
        << QByteArray("[General]\nx=1\n") << StoredCredentials::Absent;
    QTest::newRow("name without hash")
        << QByteArray("[OperatorCredentials]\nUserName=op\n") << StoredCredentials::Malformed;
    QTest::newRow("hash without name") << "[OperatorCredentials]\nPasswordHash=\"" + good + "\"\n"
                                       << StoredCredentials::Malformed;
    QTest::newRow("password in the clear")
        << QByteArray("[OperatorCredentials]\nUserName=op\nPasswordHash=secret\n")
        << StoredCredentials::Malformed;
    QTest::newRow("truncated hash")
        << "[OperatorCredentials]\nUserName=op\nPasswordHash=\"" + good.left(30) + "\"\n"
        << StoredCredentials::Malformed;
    QTest::newRow("hash as a list") << QByteArray("[OperatorCredentials]\nUserName=op\n"
                                                  "PasswordHash=a, b\n")
                                    << StoredCredentials::Malformed;
}

void CredentialsSettingTest::readingAFile() {
    QFETCH(QByteArray, content);
    QFETCH(StoredCredentials::State, state);
    writeFile(userFile(), content);
    QCOMPARE(readCredentials(userFile()).state, state);
    const auto credentials = operatorCredentials(readCredentials(userFile()));
    if (state == StoredCredentials::Malformed) {
        QVERIFY(!credentials->accepts("", ""));
        QVERIFY(!credentials->accepts("op", "secret"));
    }
}

void CredentialsSettingTest::stationSettingComesFirst() {
    QCOMPARE(tool({"set", "--user", "local", "--password-stdin"}, "one\n"), 0);
    QCOMPARE(tool({"set", "--system", "--user", "station", "--password-stdin"}, "two\n"), 0);
    const auto files = CredentialsFiles::standard();
    QCOMPARE(files.user, userFile());
    QCOMPARE(files.system, systemFile());
    const auto credentials = operatorCredentials(readCredentials(files));
    QVERIFY(credentials->accepts("station", "two"));
    QVERIFY(!credentials->accepts("local", "one"));
    // A station file that cannot be read refuses everyone; it never falls back.
    QFile::remove(systemFile());
    QDir().mkpath(systemFile()); // a folder where the file should be
    QCOMPARE(readCredentials(files).state, StoredCredentials::Malformed);
    QVERIFY(!operatorCredentials(readCredentials(files))->accepts("local", "one"));
}

void CredentialsSettingTest::absentMeansTheEmptyDefault() {
    const auto credentials = operatorCredentials(readCredentials(CredentialsFiles::standard()));
    QVERIFY(credentials->accepts("", ""));
    QVERIFY(!credentials->accepts(" ", ""));
}

void CredentialsSettingTest::toolWritesWhatTheProgramAccepts() {
    QByteArray output;
    QCOMPARE(tool({"set", "--user", "оператор", "--password-stdin"}, "Пароль 1\r\n", &output), 0);
    QVERIFY(!output.contains("Пароль"));
    const QByteArray stored = [&] {
        QFile f(userFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(!stored.contains("Пароль"));
    const auto credentials = operatorCredentials(readCredentials(CredentialsFiles::standard()));
    QVERIFY(credentials->accepts("оператор", "Пароль 1"));
    QVERIFY(!credentials->accepts("оператор", "Пароль 1 "));
    QVERIFY(!credentials->accepts("", ""));
}

void CredentialsSettingTest::toolSetsOwnerOnlyAndStationReadable() {
    QCOMPARE(tool({"set", "--user", "a", "--password-stdin"}, "x\n"), 0);
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    QCOMPARE(QFileInfo(userFile()).permissions() & ownerGroupOther,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(tool({"set", "--system", "--user", "a", "--password-stdin"}, "x\n"), 0);
    QVERIFY(QFileInfo(systemFile()).permissions() & QFileDevice::ReadOther);
    QVERIFY(!(QFileInfo(systemFile()).permissions() & QFileDevice::WriteOther));
}

void CredentialsSettingTest::toolClearAndCheck() {
    QByteArray output;
    QCOMPARE(tool({"check"}, {}, &output), 1);
    QVERIFY(output.contains("Not set"));
    QCOMPARE(tool({"set", "--user", "op", "--password-stdin"}, "pw\n"), 0);
    QCOMPARE(tool({"check"}, {}, &output), 0);
    QVERIFY(output.contains("\"op\""));
    QVERIFY(!output.contains("argon2"));
    writeFile(userFile(), "[OperatorCredentials]\nUserName=op\nPasswordHash=pw\n");
    QCOMPARE(tool({"check"}, {}, &output), 3);
    QVERIFY(output.contains("refused"));
    QCOMPARE(tool({"clear"}), 0);
    QCOMPARE(tool({"check"}), 1);
    QCOMPARE(tool({"check", "--system"}), 1);
}

void CredentialsSettingTest::toolErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::newRow("no command") << QStringList{} << QByteArray() << 2;
    QTest::newRow("unknown command") << QStringList{"show"} << QByteArray() << 2;
    QTest::newRow("unknown option") << QStringList{"check", "--all"} << QByteArray() << 2;
    QTest::newRow("user without value") << QStringList{"set", "--user"} << QByteArray() << 2;
    QTest::newRow("no password on stdin")
        << QStringList{"set", "--user", "a", "--password-stdin"} << QByteArray() << 2;
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0;
}

void CredentialsSettingTest::toolErrors() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QCOMPARE(tool(args, input), code);
    if (code != 0) {
        QVERIFY(!QFileInfo::exists(userFile()));
    }
}

QTEST_GUILESS_MAIN(CredentialsSettingTest)
#include "credentials_setting_test.moc"
