#include "file_test_tools.h"

#include <cerrno>

#include <gtest/gtest.h>

#include <base/clock.h>
#include <base/faulty_file_ops.h>
#include <base/file_access.h>

namespace {

using base::Failure;
using base::FaultyFileOps;
using base::FileAccess;
using base::PathFlavour;
using base::Reason;
using Kind = base::FaultyFileOps::Kind;
using Names = std::vector<std::string>;

class FileAccessTest : public testing::Test
{
protected:
    std::string at(const std::string& name) const { return nativeIn(m_folder, name); }
    TvString file(const std::string& name) const { return m_folder.file(name); }
    std::int64_t waitedMs() { return (m_clock.steadyNs() - m_startNs) / 1'000'000; }

    TempFolder m_folder;
    FaultyFileOps m_ops{base::systemFileOps()};
    base::ManualClock m_clock;
    std::int64_t m_startNs = m_clock.steadyNs();
    FileAccess m_files{m_ops, m_clock};
};

// Trying again
// --------------------------------------------------------------------------------------

TEST_F(FileAccessTest, AnswersAtOnceWhenTheFolderAnswers)
{
    m_folder.write("a.dwg", "");
    EXPECT_TRUE(m_files.isFileExisting(file("a.dwg"), 6, 500));
    EXPECT_FALSE(m_files.isFileExisting(file("missing.dwg"), 6, 500));
    EXPECT_FALSE(m_files.isFileExisting(file("missing/a.dwg"), 6, 500));
    EXPECT_FALSE(m_files.isFileExisting(file("a.dwg/b.dwg"), 6, 500));
    EXPECT_EQ(waitedMs(), 0);
    EXPECT_EQ(m_ops.count(), 4) << m_ops.traceText();
}

TEST_F(FileAccessTest, TriesAgainWhileTheFolderCannotBeReached)
{
    for (const int error : {ETIMEDOUT, ESTALE, EIO, EHOSTDOWN, EHOSTUNREACH, ENOTCONN, EAGAIN}) {
        m_ops.reset();
        m_ops.failKind(Kind::DescribeTarget, error);
        m_startNs = m_clock.steadyNs();
        EXPECT_FALSE(m_files.isFileExisting(file("a.dwg"), 6, 500)) << error;
        EXPECT_EQ(waitedMs(), 5 * 500) << error;
        const auto& trace = m_ops.trace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [&](const auto& call) { return call.path == at("a.dwg"); }),
                  6)
            << error;
    }
}

TEST_F(FileAccessTest, DoesNotTryAgainAfterOtherErrors)
{
    for (const int error : {ENOENT, ENOTDIR, EACCES, ELOOP, ENAMETOOLONG}) {
        m_ops.reset();
        m_ops.failKind(Kind::DescribeTarget, error);
        EXPECT_FALSE(m_files.pathFileExists(file("a.dwg"), 6, 500)) << error;
        EXPECT_EQ(m_ops.count(), 1) << error;
    }
    EXPECT_EQ(waitedMs(), 0);
}

TEST_F(FileAccessTest, FindsTheFileWhenTheShareComesBack)
{
    m_folder.write("a.dwg", "");
    m_ops.before = [&](int n, const FaultyFileOps::Call&) {
        if (waitedMs() < 1000)
            m_ops.failAt(n, EHOSTDOWN);
    };
    EXPECT_TRUE(m_files.isFileExisting(file("a.dwg"), 6, 500));
    EXPECT_EQ(waitedMs(), 1000);
}

TEST_F(FileAccessTest, DoesNotWaitForAFileThatIsOutOfOrderInAFolderThatAnswers)
{
    m_folder.write("a.dwg", "");
    m_ops.before = [&](int n, const FaultyFileOps::Call& call) {
        if (call.path == at("a.dwg"))
            m_ops.failAt(n, EIO);
    };
    EXPECT_FALSE(m_files.isFileExisting(file("a.dwg"), 6, 500));
    EXPECT_EQ(waitedMs(), 0);
}

TEST_F(FileAccessTest, TakesSenselessTriesAndDelaysForOneAndNone)
{
    m_ops.failKind(Kind::DescribeTarget, ETIMEDOUT);
    EXPECT_FALSE(m_files.isFileExisting(file("a.dwg"), 0, 500));
    EXPECT_FALSE(m_files.isFileExisting(file("a.dwg"), -7, 500));
    EXPECT_EQ(m_ops.count(), 2);
    EXPECT_FALSE(m_files.isFileExisting(file("a.dwg"), 3, -500));
    EXPECT_EQ(waitedMs(), 0);
}

// Hosts
// ---------------------------------------------------------------------------------------------

/// Every question and operation, with one path.
void askEverything(FileAccess& files, const TvString& path, const TvString& other)
{
    EXPECT_FALSE(files.isFileExisting(path, 3, 1));
    EXPECT_FALSE(files.pathFileExists(path, 3, 1));
    EXPECT_FALSE(files.isDirectory(path));
    EXPECT_FALSE(files.copyFile(path, other, 0));
    EXPECT_FALSE(files.copyFile(other, path, 0));
    EXPECT_FALSE(files.moveFile(path, other));
    EXPECT_FALSE(files.moveFile(other, path));
    EXPECT_FALSE(files.deleteFile(path));
    EXPECT_FALSE(files.createDirectory(path));
    EXPECT_EQ(files.getFileSize(path), -1);
    EXPECT_EQ(files.getModificationTime(path), 0u);
    EXPECT_TRUE(files.isReadOnly(path));
    EXPECT_FALSE(files.isSameFile(path, other));
    EXPECT_TRUE(files.listFolder(path).empty());
    EXPECT_FALSE(bool(files.readFile(path, 100)));
}

TEST_F(FileAccessTest, TouchesNothingOnAHostThatNobodyAgreedTo)
{
    const char* const kElsewhere[] = {
        "\\\\203.0.113.5\\s\\x.dwg", "\\\\host\\share",       "\\/host/share",
        "\\\\?\\UNC\\host\\s\\a",    "\\\\?\\C:\\a.dwg",      "\\\\.\\pipe\\x",
        "http://host/a.dwg",         "https://host:8080/a",   "file://host/a.dwg",
        "file:///etc/passwd",        "smb://user:word@host/", "mailto:a@host",
    };
    for (const char* path : kElsewhere) {
        EXPECT_FALSE(m_files.isTouchAllowed(path)) << path;
        askEverything(m_files, path, path);
        EXPECT_EQ(m_ops.count(), 0) << path << "\n" << m_ops.traceText();
        EXPECT_EQ(m_files.readFile(path, 100).status().reason(), Reason::NetworkNotTouched) << path;
    }
}

TEST_F(FileAccessTest, TakesSlashesForAHostWhereTheSystemDoes)
{
    FileAccess elsewhere(m_ops, m_clock, PathFlavour::Windows);
    for (const char* path : {"//host/share/a.dwg", "/\\host/share", "//./pipe/x", "\\??\\C:\\a"}) {
        EXPECT_FALSE(elsewhere.isTouchAllowed(path)) << path;
        askEverything(elsewhere, path, path);
        EXPECT_EQ(m_ops.count(), 0) << path;
        EXPECT_TRUE(m_files.isTouchAllowed("//host/share/a.dwg")) << "an ordinary folder here";
    }
}

TEST_F(FileAccessTest, TouchesAHostThatWasAgreedTo)
{
    FileAccess elsewhere(m_ops, m_clock, PathFlavour::Windows);
    elsewhere.allowHost(u"HOST");

    EXPECT_TRUE(elsewhere.isTouchAllowed("\\\\host\\share\\a.dwg"));
    EXPECT_TRUE(elsewhere.isTouchAllowed("\\\\?\\UNC\\Host\\share\\a.dwg"));
    EXPECT_TRUE(elsewhere.isTouchAllowed("http://user@host:80/a"));
    EXPECT_FALSE(elsewhere.isTouchAllowed("\\\\host2\\share\\a.dwg"));
    EXPECT_FALSE(elsewhere.isTouchAllowed("\\\\sub.host\\share"));
    EXPECT_FALSE(elsewhere.isTouchAllowed("http://host@evil.example/"));
    EXPECT_FALSE(m_files.isTouchAllowed("\\\\host\\share")) << "agreed to somewhere else";

    EXPECT_FALSE(elsewhere.isFileExisting("\\\\host\\share\\a.dwg", 1, 0));
    EXPECT_EQ(m_ops.count(), 1);
}

TEST_F(FileAccessTest, NobodyCanAgreeToWhatHasNoHost)
{
    m_files.allowHost(u"");
    EXPECT_FALSE(m_files.isTouchAllowed("\\\\.\\pipe\\x"));
    EXPECT_FALSE(m_files.isTouchAllowed("file:///etc/passwd"));
}

// Which file a path means
// ---------------------------------------------------------------------------

TEST_F(FileAccessTest, FindsNothingOnDrives)
{
    const std::filesystem::path former = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.path());
    m_folder.write("C:\\plans\\a.dwg", ""), m_folder.write("C:a.dwg", "");
    for (const char* path : {"C:\\plans\\a.dwg", "C:/plans/a.dwg", "C:a.dwg", "C:"}) {
        EXPECT_FALSE(m_files.pathFileExists(path, 1, 0)) << path;
        EXPECT_EQ(m_files.readFile(path, 100).status().failure(), Failure::NotFound) << path;
    }
    std::filesystem::current_path(former);
    EXPECT_EQ(m_ops.count(), 0);
}

TEST_F(FileAccessTest, TakesBackslashesForSeparators)
{
    ASSERT_TRUE(m_files.createDirectory(file("plans\\sub")));
    m_folder.write("plans/sub/a.dwg", "12345");

    EXPECT_EQ(m_files.getFileSize(file("plans\\sub\\a.dwg")), 5);
    EXPECT_EQ(m_files.getFileSize(file("plans\\sub/a.dwg")), 5);
    EXPECT_TRUE(m_files.copyFile(file("plans\\sub\\a.dwg"), file("plans\\b.dwg"), 1));
    EXPECT_EQ(m_folder.read("plans/b.dwg"), "12345");
    EXPECT_EQ(namesIn(m_folder), Names{"plans"});
}

TEST_F(FileAccessTest, TakesBackslashesForLettersWhereAFileHasThem)
{
    ASSERT_TRUE(m_files.createDirectory(file("plans")));
    m_folder.write("plans/a.dwg", "12345");
    m_folder.write("plans\\a.dwg", "1");
    EXPECT_EQ(m_files.getFileSize(file("plans\\a.dwg")), 1);

    ASSERT_EQ(::mkdir(at("odd\\folder").c_str(), 0700), 0);
    EXPECT_TRUE(m_files.copyFile(file("plans/a.dwg"), file("odd\\folder/b.dwg"), 1));
    EXPECT_EQ(m_folder.read("odd\\folder/b.dwg"), "12345");
}

TEST_F(FileAccessTest, LeavesPathsAsTheyAreWhereBackslashesAreSeparators)
{
    FileAccess elsewhere(m_ops, m_clock, PathFlavour::Windows);
    EXPECT_FALSE(elsewhere.isFileExisting(u"missing\\a.dwg", 1, 0));
    ASSERT_EQ(m_ops.count(), 1) << m_ops.traceText();
    EXPECT_EQ(m_ops.trace()[0].path, "missing\\a.dwg");
}

TEST_F(FileAccessTest, KeepsCaseTwinsAndSpellingTwinsApart)
{
    m_folder.write("a.dwg", "1"), m_folder.write("\xC3\xA9.dwg", "12");
    m_folder.write("e\xCC\x81.dwg", "123");
    EXPECT_EQ(m_files.getFileSize(m_folder.file("A.dwg")), -1);
    EXPECT_EQ(m_files.getFileSize(m_folder.file("\xC3\xA9.dwg")), 2);
    EXPECT_EQ(m_files.getFileSize(m_folder.file("e\xCC\x81.dwg")), 3);
}

TEST_F(FileAccessTest, ExpandsNothing)
{
    for (const char* path : {"~", "~root", "$HOME", "%TEMP%", "*"})
        EXPECT_FALSE(m_files.pathFileExists(path, 1, 0)) << path;
}

TEST_F(FileAccessTest, RefusesNamesOfAnyLength)
{
    const TvString longName(std::u16string(32'768, u'x'));
    askEverything(m_files, longName, longName);
    EXPECT_EQ(waitedMs(), 0);
}

TEST_F(FileAccessTest, OpensNothingButFilesAndFolders)
{
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(bool(m_files.readFile(file("pipe"), 100)));
    EXPECT_EQ(m_files.getModificationTime(file("pipe")), 0u);
    EXPECT_TRUE(m_files.isReadOnly(file("pipe")));
    EXPECT_FALSE(m_files.copyFile(file("pipe"), file("b"), 0));
    for (const FaultyFileOps::Call& call : m_ops.trace())
        EXPECT_NE(call.kind, Kind::Open) << m_ops.traceText();
}

// Moving and copying under faults
// -------------------------------------------------------------------

TEST_F(FileAccessTest, CopiesWholeOrNotAtAll)
{
    for (int n = 1; n < 100; ++n) {
        m_folder.write("a.dwg", "new"), m_folder.write("b.dwg", "old");
        m_ops.reset();
        m_ops.failAt(n, EIO);
        const bool isCopied = m_files.copyFile(file("a.dwg"), file("b.dwg"), 0);
        const std::string which = "fault at " + std::to_string(n) + " of\n" + m_ops.traceText();
        const std::string content = m_folder.read("b.dwg");
        EXPECT_TRUE(content == "new" || (content == "old" && !isCopied)) << which;
        EXPECT_EQ(namesIn(m_folder), (Names{"a.dwg", "b.dwg"})) << which;
        EXPECT_EQ(m_ops.openFiles(), 0) << which;
        if (m_ops.count() < n)
            return;
    }
    FAIL() << "it never ran through";
}

TEST_F(FileAccessTest, DoesNotCopyAFileThatChangesMeanwhile)
{
    for (const off_t size : {1, 5, 0}) {
        m_folder.write("a.dwg", "123");
        bool isRead = false;
        m_ops.before = [&](int, const FaultyFileOps::Call& call) {
            if (call.kind == Kind::Read && !std::exchange(isRead, true)) {
                EXPECT_EQ(::truncate(at("a.dwg").c_str(), size), 0);
            }
        };
        EXPECT_FALSE(m_files.copyFile(file("a.dwg"), file("b.dwg"), 0)) << size;
        EXPECT_EQ(namesIn(m_folder), Names{"a.dwg"}) << size;
    }
}

TEST_F(FileAccessTest, DoesNotCopyWhatHasNoSize)
{
    EXPECT_FALSE(m_files.copyFile(u"/proc/self/status", file("b"), 0));
    EXPECT_FALSE(m_files.copyFile(u"/dev/zero", file("b"), 0));
    EXPECT_TRUE(namesIn(m_folder).empty());
}

struct MoveCase {
    const char* what;
    int renameNewError;
};
constexpr MoveCase kMoves[] = {
    {"renaming", 0},
    {"copying to another volume", EXDEV},
    {"linking", EINVAL},
};

TEST_F(FileAccessTest, MovesInEveryWayThereIs)
{
    for (const MoveCase& row : kMoves) {
        m_ops.reset();
        m_ops.before = [&](int n, const FaultyFileOps::Call& call) {
            if (row.renameNewError && call.kind == Kind::RenameNew && call.path == at("a.dwg"))
                m_ops.failAt(n, row.renameNewError);
        };
        m_folder.write("a.dwg", "1"), m_folder.write("taken.dwg", "2");
        EXPECT_FALSE(m_files.moveFile(file("a.dwg"), file("taken.dwg"))) << row.what;
        EXPECT_EQ(m_folder.read("a.dwg") + m_folder.read("taken.dwg"), "12") << row.what;
        EXPECT_TRUE(m_files.moveFile(file("a.dwg"), file("b.dwg"))) << row.what;
        EXPECT_EQ(m_folder.read("b.dwg"), "1") << row.what;
        EXPECT_EQ(namesIn(m_folder), (Names{"b.dwg", "taken.dwg"})) << row.what;
        ::unlink(at("b.dwg").c_str());
    }
}

TEST_F(FileAccessTest, LeavesOneFileWhereAMoveFailsHalfWay)
{
    for (const int renameNewError : {EXDEV, EINVAL}) {
        m_ops.before = [&](int n, const FaultyFileOps::Call& call) {
            if (call.kind == Kind::RenameNew && call.path == at("a.dwg"))
                m_ops.failAt(n, renameNewError);
            if (call.kind == Kind::Remove && call.path == at("a.dwg"))
                m_ops.failAt(n, EACCES);
        };
        m_folder.write("a.dwg", "1");
        EXPECT_FALSE(m_files.moveFile(file("a.dwg"), file("b.dwg"))) << renameNewError;
        EXPECT_EQ(namesIn(m_folder), Names{"a.dwg"}) << renameNewError;
    }
}

TEST_F(FileAccessTest, MakesAFolderThatSomebodyElseMakesMeanwhile)
{
    m_ops.before = [&](int, const FaultyFileOps::Call& call) {
        if (call.kind == Kind::MakeFolder)
            ::mkdir(call.path.c_str(), 0700);
    };
    EXPECT_TRUE(m_files.createDirectory(file("a/b")));
}

} // namespace
