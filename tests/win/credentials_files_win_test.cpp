// The credentials setting's files on Windows: what each form of a settings file leads to, and
// that the tool's writing and clearing replace and remove the file as a whole, never through a
// link. Links are made with CreateSymbolicLinkW; where the system cannot make one, those cases
// are skipped and say so.
#include "core/hashed_credentials.h"
#include "settings/credentials_setting.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// windows.h names a function ReplaceFile too; here it is the step of the setting's errors.
#undef ReplaceFile

// Paths in failures, readable.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace velmora {
namespace {

using State = StoredCredentials::State;
using Fault = StoredCredentials::Fault;

const std::string& goodHash() {
    static const std::string hash = *hashPassword("secret");
    return hash;
}

QByteArray setting(const QByteArray& user, const std::string& hash,
                   const QByteArray& lineEnd = "\n") {
    return "[OperatorCredentials]" + lineEnd + "UserName=" + user + lineEnd + "PasswordHash=\"" +
           QByteArray::fromStdString(hash) + "\"" + lineEnd;
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

DWORD attributes(const QString& path) {
    return GetFileAttributesW(native(path).c_str());
}

// A symbolic link, or false when the system will not make one here. Some (wine 8) answer
// that they made it and make nothing, so it is looked for.
bool makeLink(const QString& link, const QString& target, bool toFolder) {
    return CreateSymbolicLinkW(native(link).c_str(), native(target).c_str(),
                               (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
           attributes(link) != INVALID_FILE_ATTRIBUTES &&
           (attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A settings folder of the test's own: <temp>\Velmora\velmora.conf, nothing there at first.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    QString root() const { return QDir::toNativeSeparators(root_.path()); }
    QString folder() const { return root() + "\\Velmora"; }
    QString file() const { return folder() + "\\velmora.conf"; }
    QString elsewhere() const { return root() + "\\elsewhere.conf"; }
    QStringList folderEntries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir root_;
};

// --- What each form of a settings file leads to ---------------------------------------------

enum class Place {
    Nothing,       // neither the folder nor the file
    EmptyFolder,   // the folder, no file
    Content,       // a file with the row's content
    FolderAtFile,  // a folder where the file should be
    FileAtFolder,  // a file where the folder should be
    LinkToContent, // a symbolic link to a file with the row's content
    DanglingLink,  // a symbolic link to nothing
};

struct Case {
    const char* name;
    Place place;
    QByteArray content; // "GOOD" and "GOOD-CRLF" stand for a usable setting
    State state;
    Fault fault;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

const std::vector<Case> kCases = {
    {"NothingThere", Place::Nothing, {}, State::Absent, Fault::NoFault},
    {"EmptyFolder", Place::EmptyFolder, {}, State::Absent, Fault::NoFault},
    {"Good", Place::Content, "GOOD", State::Valid, Fault::NoFault},
    {"GoodWithCrLf", Place::Content, "GOOD-CRLF", State::Valid, Fault::NoFault},
    {"EmptyFile", Place::Content, "", State::Malformed, Fault::Empty},
    {"CommentsOnly", Place::Content, "; nothing here\r\n", State::Malformed, Fault::Empty},
    {"RandomBytes", Place::Content, QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11), State::Malformed,
     Fault::NotText},
    {"Garbage", Place::Content, "hello world\n", State::Malformed, Fault::Unparsable},
    {"MisspeltSection", Place::Content, "[OperatorCredential]\nUserName=op\n", State::Malformed,
     Fault::Unparsable},
    {"NoHash", Place::Content, "[OperatorCredentials]\nUserName=op\n", State::Malformed,
     Fault::NoPasswordHash},
    {"NotAHash", Place::Content, "[OperatorCredentials]\nUserName=op\nPasswordHash=secret\n",
     State::Malformed, Fault::NotAHash},
    {"TooLarge", Place::Content, QByteArray((1 << 20) + 1, ';'), State::Malformed, Fault::TooLarge},
    {"FolderAtFile", Place::FolderAtFile, {}, State::Malformed, Fault::NotAFile},
    {"FileAtFolder", Place::FileAtFolder, {}, State::Malformed, Fault::FolderInTheWay},
    {"LinkToGood", Place::LinkToContent, "GOOD", State::Valid, Fault::NoFault},
    {"LinkToGarbage", Place::LinkToContent, "hello\n", State::Malformed, Fault::Unparsable},
    {"DanglingLink", Place::DanglingLink, {}, State::Malformed, Fault::DanglingLink},
};

class ASettingsFile : public SettingsFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(ASettingsFile, LeadsToItsOutcome) {
    const Case& c = GetParam();
    QByteArray content = c.content;
    if (content == "GOOD") {
        content = setting("op", goodHash());
    } else if (content == "GOOD-CRLF") {
        content = "; the station's operator\r\n" + setting("op", goodHash(), "\r\n");
    }
    if (c.place != Place::Nothing && c.place != Place::FileAtFolder) {
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    switch (c.place) {
    case Place::Nothing:
    case Place::EmptyFolder:
        break;
    case Place::Content:
        ASSERT_TRUE(write(file(), content));
        break;
    case Place::FolderAtFile:
        ASSERT_TRUE(QDir().mkpath(file()));
        break;
    case Place::FileAtFolder:
        ASSERT_TRUE(write(folder(), setting("op", goodHash())));
        break;
    case Place::LinkToContent:
        ASSERT_TRUE(write(elsewhere(), content));
        if (!makeLink(file(), elsewhere(), false)) {
            GTEST_SKIP() << "no symbolic links here";
        }
        break;
    case Place::DanglingLink:
        if (!makeLink(file(), elsewhere(), false)) {
            GTEST_SKIP() << "no symbolic links here";
        }
        break;
    }

    const StoredCredentials stored = readCredentials(file());
    EXPECT_EQ(stored.state, c.state);
    EXPECT_EQ(stored.fault, c.fault);
    const auto credentials = operatorCredentials(stored);
    EXPECT_EQ(credentials->accepts("", ""), c.state == State::Absent);
    EXPECT_EQ(credentials->accepts("op", "secret"), c.state == State::Valid);
    EXPECT_FALSE(credentials->accepts("op", "wrong"));

    // A damaged station setting is not passed over for a good file of the user's.
    const QString user = root() + "\\user\\Velmora\\velmora.conf";
    ASSERT_TRUE(QDir().mkpath(root() + "\\user\\Velmora"));
    ASSERT_TRUE(write(user, setting("user", *hashPassword("pu"))));
    const StoredCredentials applies = readCredentials(CredentialsFiles{{file()}, user});
    EXPECT_EQ(applies.file, c.state == State::Absent ? user : file());
    EXPECT_EQ(operatorCredentials(applies)->accepts("user", "pu"), c.state == State::Absent);
}

INSTANTIATE_TEST_SUITE_P(Forms, ASettingsFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Writing and clearing -------------------------------------------------------------------

using WritingTheSetting = SettingsFolder;

TEST_F(WritingTheSetting, SetThenReadBack) {
    const std::string user = "оператор \"смены\" @1"; // UTF-8, quotes, an inner @
    ASSERT_TRUE(writeCredentials(file(), user, goodHash(), false).ok());
    const StoredCredentials stored = readCredentials(file());
    ASSERT_EQ(stored.state, State::Valid);
    EXPECT_EQ(stored.user, user);
    EXPECT_TRUE(operatorCredentials(stored)->accepts(user, "secret"));
    EXPECT_FALSE(operatorCredentials(stored)->accepts("", ""));
    EXPECT_EQ(folderEntries(), QStringList{"velmora.conf"});
}

TEST_F(WritingTheSetting, CreatesTheMissingFolders) {
    const QString deep = root() + "\\a\\b\\Velmora\\velmora.conf";
    ASSERT_TRUE(writeCredentials(deep, "op", goodHash(), true).ok());
    EXPECT_EQ(readCredentials(deep).state, State::Valid);
}

TEST_F(WritingTheSetting, ASecondWriteReplacesTheFileAsAWhole) {
    ASSERT_TRUE(writeCredentials(file(), "first", goodHash(), true).ok());
    // A reader never finds the setting missing, partial or mixed while it is rewritten, and a
    // reader that has the file open at that moment does not make the rewrite fail. It reads
    // every few milliseconds, as often as sign-ins could come and far more often than they do.
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, bad{0};
    std::thread reader([&] {
        while (writing) {
            const StoredCredentials seen = readCredentials(file());
            bad += seen.state != State::Valid || (seen.user != "first" && seen.user != "second");
            ++reads;
            Sleep(2);
        }
    });
    std::vector<SettingsError> errors;
    for (int i = 0; i < 20; ++i) {
        errors.push_back(writeCredentials(file(), i % 2 ? "first" : "second", goodHash(), true));
    }
    writing = false;
    reader.join();
    for (const SettingsError& error : errors) {
        EXPECT_TRUE(error.ok()) << error.step << " " << systemErrorText(error.error).toStdString();
    }
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ(readCredentials(file()).user, "first");
    EXPECT_EQ(folderEntries(), QStringList{"velmora.conf"}); // no temporary file left
}

TEST_F(WritingTheSetting, AFailureIsReportedAndLeavesNothing) {
    // A file where the folder should be: nothing can be written, and it says which step.
    ASSERT_TRUE(write(folder(), "not a folder"));
    const SettingsError error = writeCredentials(file(), "op", goodHash(), true);
    EXPECT_FALSE(error.ok());
    EXPECT_NE(error.step, SettingsError::WriteFile);
    EXPECT_EQ(read(folder()), "not a folder");
    EXPECT_FALSE(systemErrorText(ERROR_ACCESS_DENIED).isEmpty());
}

TEST_F(WritingTheSetting, ALinkAtTheFileIsReplacedNotFollowed) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(write(elsewhere(), "target"));
    if (!makeLink(file(), elsewhere(), false)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    ASSERT_TRUE(writeCredentials(file(), "op", goodHash(), true).ok());
    EXPECT_EQ(read(elsewhere()), "target");
    EXPECT_EQ(attributes(file()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(readCredentials(file()).state, State::Valid);
}

TEST_F(WritingTheSetting, ALinkedFolderIsNotWrittenThrough) {
    const QString target = root() + "\\target";
    ASSERT_TRUE(QDir().mkpath(target));
    if (!makeLink(folder(), target, true)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_EQ(writeCredentials(file(), "op", goodHash(), true).step, SettingsError::FolderIsLink);
    EXPECT_EQ(clearCredentials(file()).step, SettingsError::FolderIsLink);
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

using ClearingTheSetting = SettingsFolder;

TEST_F(ClearingTheSetting, RemovesTheFileSoTheDefaultApplies) {
    ASSERT_TRUE(writeCredentials(file(), "op", goodHash(), true).ok());
    bool removed = false;
    ASSERT_TRUE(clearCredentials(file(), &removed).ok());
    EXPECT_TRUE(removed);
    EXPECT_EQ(attributes(file()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(readCredentials(file()).state, State::Absent);
    // Nothing left to clear, and no folder at all, are fine too.
    ASSERT_TRUE(clearCredentials(file(), &removed).ok());
    EXPECT_FALSE(removed);
    ASSERT_TRUE(clearCredentials(root() + "\\none\\velmora.conf", &removed).ok());
    EXPECT_FALSE(removed);
}

TEST_F(ClearingTheSetting, AFolderInThePlaceOfTheFileIsAnError) {
    ASSERT_TRUE(QDir().mkpath(file()));
    bool removed = true;
    EXPECT_EQ(clearCredentials(file(), &removed).step, SettingsError::RemoveFile);
    EXPECT_FALSE(removed);
    EXPECT_NE(attributes(file()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(readCredentials(file()).state, State::Malformed);
}

TEST_F(ClearingTheSetting, ALinkIsRemovedNotItsTarget) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(write(elsewhere(), setting("op", goodHash())));
    if (!makeLink(file(), elsewhere(), false)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    bool removed = false;
    ASSERT_TRUE(clearCredentials(file(), &removed).ok());
    EXPECT_TRUE(removed);
    EXPECT_EQ(read(elsewhere()), setting("op", goodHash()));
    EXPECT_EQ(readCredentials(file()).state, State::Absent);
}

TEST(StandardFiles, AreTheStationsThenTheUsers) {
    const CredentialsFiles files = CredentialsFiles::standard();
    ASSERT_EQ(files.system.size(), 1);
    EXPECT_TRUE(files.system[0].endsWith("\\Velmora\\velmora.conf"));
    EXPECT_TRUE(files.user.endsWith("\\Velmora\\velmora.conf"));
    EXPECT_TRUE(QDir::isAbsolutePath(files.system[0]));
    EXPECT_TRUE(QDir::isAbsolutePath(files.user));
    EXPECT_NE(files.system[0], files.user);
}

} // namespace
} // namespace velmora
