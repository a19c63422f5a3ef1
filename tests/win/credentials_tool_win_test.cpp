// velmora-credentials.exe run as an operator would, with %APPDATA% and %PROGRAMDATA% in folders
// of the test's own: set from standard input, check, clear, for the user's and the station's
// setting, and what it says when a setting is damaged.
#include "settings/credentials_setting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace velmora {
namespace {

// One run of the tool and what it must give back. The text in said may come from either stream,
// since run() searches standard output and standard error joined together.
struct Step {
    const char* name;
    QStringList args;
    QByteArray input; // standard input; closed after it
    int exit;
    QString said; // in what it wrote to standard output or standard error
};

class TheTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    QString appData() const { return QDir::toNativeSeparators(root_.path() + "/AppData"); }
    QString programData() const { return QDir::toNativeSeparators(root_.path() + "/ProgramData"); }
    QString userFile() const { return appData() + "\\Velmora\\velmora.conf"; }
    QString stationFile() const { return programData() + "\\Velmora\\velmora.conf"; }

    // Runs the steps in order, each checked as it ends.
    void run(const std::vector<Step>& steps) {
        // Only the two parent folders are made here. The Velmora folder inside is left to the
        // tool, or to a test that puts a file there beforehand; mkpath leaves existing folders as
        // they are.
        QDir().mkpath(appData());
        QDir().mkpath(programData());
        // The tool gets a copy of the real environment with just these two variables replaced. The
        // test process keeps its own values, so the tests name files through userFile() and
        // stationFile().
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("APPDATA", appData());
        environment.insert("PROGRAMDATA", programData());
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            QProcess tool;
            tool.setProcessEnvironment(environment);
            tool.start(QStringLiteral(VELMORA_CREDENTIALS_TOOL), step.args);
            // A failed ASSERT leaves run() only: the later steps are dropped, but the calling test
            // goes on with the lines after run().
            ASSERT_TRUE(tool.waitForStarted(30000));
            tool.write(step.input);
            // Closing the channel is what ends the tool's standard input. Without it, a tool
            // reading to the end would wait until the timeout below, and the step with no password
            // would have no end of input to meet.
            tool.closeWriteChannel();
            ASSERT_TRUE(tool.waitForFinished(60000));
            const QString said = QString::fromUtf8(tool.readAllStandardOutput()) +
                                 QString::fromUtf8(tool.readAllStandardError());
            EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(tool.exitCode(), step.exit) << said.toStdString();
            EXPECT_TRUE(said.contains(step.said)) << said.toStdString();
            EXPECT_FALSE(said.contains("s3cret")); // the password is never shown
        }
    }

private:
    QTemporaryDir root_;
};

// The steps share one pair of folders, so each starts from what the one before left behind. A
// check exits with 0 when a setting is found and 1 when there is none, while clearing twice still
// exits with 0.
TEST_F(TheTool, SetsChecksAndClearsTheUsersSetting) {
    run({
        {"help", {"--help"}, {}, 0, "%APPDATA%\\Velmora\\velmora.conf"},
        {"check, nothing set", {"check"}, {}, 1, "Not set"},
        {"set",
         {"set", "--user", "op", "--password-stdin"},
         "s3cret\r\n",
         0,
         "Operator credentials set in " + userFile()},
        {"check", {"check"}, {}, 0, "Set in " + userFile() + " for the user name \"op\""},
        {"clear", {"clear"}, {}, 0, "Operator credentials cleared: " + userFile() + " removed"},
        {"check, cleared", {"check"}, {}, 1, "Not set"},
        {"clear again", {"clear"}, {}, 0, "nothing to clear"},
    });
    EXPECT_FALSE(QFile::exists(userFile()));
}

// Both files exist from the second step on, and a plain check then names the station's. Setting
// the user's again still succeeds, with a note that it is not the one in use. Once the station's
// file is cleared, a plain check falls back to the user's, while check --system looks at the
// station alone and exits with 1.
TEST_F(TheTool, TheStationsSettingComesFirst) {
    run({
        {"set the user's",
         {"set", "--user", "op", "--password-stdin"},
         "s3cret\n",
         0,
         "set in " + userFile()},
        {"set the station's",
         {"set", "--system", "--user", "оператор", "--password-stdin"},
         "s3cret\n",
         0,
         "set in " + stationFile()},
        {"check", {"check"}, {}, 0, "Set in " + stationFile() + " for the user name \"оператор\""},
        {"set the user's again",
         {"set", "--user", "op", "--password-stdin"},
         "s3cret\n",
         0,
         "Note: the setting in " + stationFile() + " is the one the program uses."},
        {"clear the station's", {"clear", "--system"}, {}, 0, stationFile() + " removed"},
        {"check", {"check"}, {}, 0, "Set in " + userFile()},
        {"check the station's", {"check", "--system"}, {}, 1, "Not set"},
    });
    // Reads the file directly, without the tool. The password went in as "s3cret\n" and is
    // accepted as "s3cret", so the line end is not part of it.
    const StoredCredentials stored = readCredentials(userFile());
    ASSERT_EQ(stored.state, StoredCredentials::Valid);
    EXPECT_TRUE(operatorCredentials(stored)->accepts("op", "s3cret"));
}

// Exit code 3 stands for a damaged setting and 2 for refused input. The last check shows that
// neither refused set replaced the damaged file.
TEST_F(TheTool, SaysWhyASettingIsUnusableAndRefusesBadInput) {
    // QFile does not create folders, and run() comes later, so the folder has to be made before
    // the damaged file is opened.
    QDir().mkpath(appData() + "\\Velmora");
    QFile damaged(userFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("hello\n");
    damaged.close();
    run({
        {"check damaged", {"check"}, {}, 3, "line 1 is not part of an [OperatorCredentials]"},
        {"no password",
         {"set", "--user", "op", "--password-stdin"},
         {},
         2,
         "no password on standard input"},
        {"a name with a newline",
         {"set", "--user", "o\np", "--password-stdin"},
         "s3cret\n",
         2,
         "cannot hold this user name"},
        {"still damaged", {"check"}, {}, 3, "unusable"},
    });
}

} // namespace
} // namespace velmora
