#include "foundation/log.h"

#include "platform/kernel/lasterror.h"
#include "platform/kernel/tick.h"
#include "tests/support/filesystemfaults.h"
#include "tests/support/temporarydataroot.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DiagLog::Instance().ResetForTest();
        DiagLog::Instance().SetConsoleForTest([this](std::string_view text) { console += text; });
    }
    void TearDown() override {
        DiagLog::Instance().SetConsoleForTest(nullptr);
        DiagLog::Instance().ResetForTest();
        SetTickCountOffsetForTest(0);
    }

    void CreateLogFile(const QByteArray& content = QByteArray()) {
        root.WriteFile("windows/ZelPPCLog.log", content);
    }
    QString LogFile() const { return QString::fromUtf8(root.ReadFile("windows/ZelPPCLog.log")); }
    QStringList LogLines() const { return LogFile().split('\n', Qt::SkipEmptyParts); }

    TemporaryDataRoot root;
    std::string console;
};

TEST_F(LogTest, WithoutLogFileNothingIsWrittenToDiskButConsoleGetsPlainLines) {
    StartDiagLog(u"ZelPPC", u"ZelPPCApp::InitInstance", "1.00.031");
    LogTrace(u"CameraView::ConnectCamera", "Connect to '%S'", u"Door");
    EXPECT_FALSE(QFile::exists(root.File("windows/ZelPPCLog.log")));
    EXPECT_FALSE(QFile::exists(root.File("windows/ZelPPCLog2.log")));
    // No start line, no prefix: the console line starts with the tag.
    EXPECT_EQ(console.find("Initialize"), std::string::npos);
    const QRegularExpression line("^\\d{9}\\t:T:CameraView::ConnectCamera - Connect to 'Door'  \\n$");
    EXPECT_TRUE(line.match(QString::fromStdString(console)).hasMatch()) << console;
}

TEST_F(LogTest, ExistingLogFileSwitchesFileLoggingOnWithPrefixAndStamps) {
    CreateLogFile();
    StartDiagLog(u"ZelPPC", u"ZelPPCApp::InitInstance", "1.00.031");
    LogError(u"", "Openconnect failed");

    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamp("^\\d{9}\\t\\d\\d:\\d\\d:\\d\\d\\t\\d{4}:\\d\\d:\\d\\d:");
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(
        lines[0].endsWith("ZelPPC:I:ZelPPCApp::InitInstance - Initialize application version '1.00.031'  "))
        << lines[0].toStdString();
    // An empty function name has no separator.
    EXPECT_TRUE(lines[1].endsWith(":ZelPPC:E:Openconnect failed  ")) << lines[1].toStdString();
}

TEST_F(LogTest, LevelsDecideWhatReachesConsoleAndFile) {
    CreateLogFile();
    DiagLog& log = DiagLog::Instance();
    log.SetPrefix(u"CamImgCE", 2);
    log.SetFiles(kLogFile, kLogBackupFile, 1);
    LogTrace(u"", "trace line");
    LogWarning(u"", "warning line");
    LogError(u"", "error line");
    EXPECT_EQ(console.find("trace line"), std::string::npos);
    EXPECT_NE(console.find("CamImgCE:W:warning line"), std::string::npos);
    const QString file = LogFile();
    EXPECT_FALSE(file.contains("warning line"));
    EXPECT_TRUE(file.contains("CamImgCE:E:error line  \n"));
}

TEST_F(LogTest, MessageEndingInNewlineGetsTwoBlanksAndAnotherNewline) {
    CreateLogFile();
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    LogTrace(u"F", "ends here\n");
    EXPECT_TRUE(LogFile().endsWith(":T:F - ends here\n  \n"));
}

TEST_F(LogTest, WideArgumentsAndWideFormatsAreWrittenAsUtf8) {
    CreateLogFile();
    DiagLog& log = DiagLog::Instance();
    log.SetFiles(kLogFile, kLogBackupFile, 3);
    const QString name = QString::fromUtf8("Kamera Süd 東");
    LogTrace(u"", "Stream Started on '%S'", Wide(name));
    log.Begin(LogLevel::State, LogTag::State, u"");
    log.PrintWide(u"imgsize %f, img %d", 12.5, 7);
    const QString file = LogFile();
    EXPECT_TRUE(file.contains(QString::fromUtf8("Stream Started on 'Kamera Süd 東'  ")))
        << file.toStdString();
    EXPECT_TRUE(file.contains(":S:imgsize 12.500000, img 7  "));
}

TEST_F(LogTest, OverlongMessagesAreCutInsideTheLineBuffer) {
    CreateLogFile();
    DiagLog::Instance().SetPrefix(u"ZelPPC", 3);
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    const std::string longText(5000, 'x');
    LogTrace(u"CCamImage::put_URL", "Url %s", longText.c_str());
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 1);
    const QString line = lines[0].section('\t', 2).section(':', 3); // the line after the stamp
    EXPECT_LE(line.size(), 511);
    EXPECT_GT(line.size(), 400);
    EXPECT_TRUE(lines[0].endsWith("xx  "));
}

TEST_F(LogTest, FileOver400000BytesMovesToBackupAndRestartsWithContinued) {
    const QByteArray old(400000, 'o');
    CreateLogFile(old);
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    LogTrace(u"", "first");

    const QByteArray backup = root.ReadFile("windows/ZelPPCLog2.log");
    EXPECT_TRUE(backup.startsWith(old));
    EXPECT_TRUE(backup.endsWith(":T:first  \n"));
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^\\d{9}\\t\\d\\d:\\d\\d:\\d\\d\\t\\d{4}:\\d\\d:\\d\\d:Continued \\.\\.\\.$")
            .match(lines[0])
            .hasMatch())
        << lines[0].toStdString();
    EXPECT_NE(console.find("Coninue log file"), std::string::npos);

    LogTrace(u"", "second");
    EXPECT_EQ(LogLines().size(), 2); // no further rotation below the limit
}

TEST_F(LogTest, ARotationThatCannotCopyKeepsTheLog) {
    const QByteArray old(400000, 'o');
    CreateLogFile(old);
    ASSERT_TRUE(QDir(root.Path()).mkpath("windows/ZelPPCLog2.log")); // a folder: no copy can go there
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    LogTrace(u"", "first");
    LogTrace(u"", "second");
    const QByteArray log = root.ReadFile("windows/ZelPPCLog.log");
    EXPECT_TRUE(log.startsWith(old));
    EXPECT_TRUE(log.contains(":T:first  \n"));
    EXPECT_TRUE(log.endsWith(":T:second  \n"));
    EXPECT_FALSE(log.contains("Continued"));
}

TEST_F(LogTest, ARotationThatFailsKeepsTheBackupAndWaitsForAnotherFullSize) {
    const QByteArray old(400001, 'o');
    CreateLogFile(old);
    root.WriteFile("windows/ZelPPCLog2.log", "previous\n");
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    {
        FileSizeLimit full(1000); // the line and the copy both stop at the full disk
        LogTrace(u"", "lost");
    }
    EXPECT_EQ(root.ReadFile("windows/ZelPPCLog2.log"), "previous\n");
    EXPECT_EQ(root.ReadFile("windows/ZelPPCLog.log"), old);
    EXPECT_EQ(QDir(root.File("windows")).entryList(QDir::Files),
              QStringList({"ZelPPCLog.log", "ZelPPCLog2.log"}));

    // With room again the next line does not copy the whole log once more...
    LogTrace(u"", "first");
    EXPECT_EQ(root.ReadFile("windows/ZelPPCLog2.log"), "previous\n");
    EXPECT_TRUE(LogFile().endsWith(":T:first  \n"));
    // ...until the log has grown by another 400,000 bytes.
    QFile log(root.File("windows/ZelPPCLog.log"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(QByteArray(400000, 'p'));
    log.close();
    LogTrace(u"", "second");
    const QByteArray backup = root.ReadFile("windows/ZelPPCLog2.log");
    EXPECT_TRUE(backup.startsWith(old));
    EXPECT_TRUE(backup.endsWith(":T:second  \n"));
    EXPECT_TRUE(LogFile().contains("Continued ..."));
}

TEST_F(LogTest, PasswordsInUrlsAreMaskedInEveryLine) {
    CreateLogFile();
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    LogTrace(u"CameraView::ConnectCamera", "Connect to '%S' '%S'", u"Door",
             u"http://root:secret@10.0.0.9:80/video.cgi");
    LogTrace(u"",
             "Url %s and https://u:pa:ss@host?x=@y then ftp://anonymous@host/ and http://u:****@h/ "
             "(http://w:p(a)s's@h)",
             "http://admin:1234@cam");
    DiagLog::Instance().Begin(LogLevel::Trace, LogTag::Trace, u"");
    DiagLog::Instance().PrintWide(u"Open url '%S'", u"http://a:b@c/d@e");
    // Lines that masking lengthens stay within the buffer, and a URL cut off with its line shows
    // no part of its password.
    for (size_t filler = 470; filler < 512; ++filler) {
        LogTrace(u"", "%s http://u:sec@ret@host/", std::string(filler, 'x').c_str());
        EXPECT_TRUE(console.find("u:s") == std::string::npos && console.find("@re") == std::string::npos)
            << filler;
    }

    const QString file = LogFile();
    for (const char* secret : {"secret", "ret@", "1234", "pa:ss", ":b@", "s's"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
        EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    }
    EXPECT_TRUE(file.contains("Connect to 'Door' 'http://root:****@10.0.0.9:80/video.cgi'  "));
    EXPECT_TRUE(file.contains("Url http://admin:****@cam and https://u:****@host?x=@y then "
                              "ftp://anonymous@host/ and http://u:****@h/ (http://w:****@h)  "));
    EXPECT_TRUE(file.contains("Open url 'http://a:****@c/d@e'  "));
    EXPECT_TRUE(file.contains("xx http://u:****@host/  "));
    EXPECT_TRUE(LogLines().last().endsWith("xx  ")) << LogLines().last().toStdString();
}

// At the counter's wrap the file is rotated once, not again by another program of the data root
// (the stream control beside the viewer) whose file was rotated at the wrap already.
TEST_F(LogTest, TickCounterWrapRotatesTheFileOnceForAllItsWriters) {
    for (const bool rotatedByAnother : {false, true}) {
        SCOPED_TRACE(rotatedByAnother ? "rotated by another" : "by this one");
        CreateLogFile();
        DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
        SetTickCountOffsetForTest(0);
        const uint32_t now = GetTickCount();
        SetTickCountOffsetForTest(0xFFFFFFFFu - 5000 - now); // close to the wrap
        LogTrace(u"", "before wrap");
        EXPECT_EQ(QFile::exists(root.File("windows/ZelPPCLog2.log")), rotatedByAnother);
        if (rotatedByAnother) {
            root.WriteFile("windows/ZelPPCLog.log", "000000050\t10:00:00\t2026:12:11:Continued ...\n");
            root.WriteFile("windows/ZelPPCLog2.log", "the other's backup\n");
        }
        SetTickCountOffsetForTest(100 - now); // the counter wrapped past zero
        LogTrace(u"", "after wrap");
        EXPECT_EQ(root.ReadFile("windows/ZelPPCLog2.log").contains("after wrap"), !rotatedByAnother);
        EXPECT_TRUE(LogFile().contains("Continued ..."));
    }
}

TEST_F(LogTest, UnwritableLogFileLosesTheLineOnlyAndNextLineTriesAgain) {
    CreateLogFile();
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    ASSERT_TRUE(QFile::remove(root.File("windows/ZelPPCLog.log")));
    ASSERT_TRUE(QDir(root.File("windows")).removeRecursively());
    LogTrace(u"", "lost");
    root.WriteFile("windows/ZelPPCLog.log", QByteArray());
    LogTrace(u"", "kept");
    EXPECT_FALSE(LogFile().contains("lost"));
    EXPECT_TRUE(LogFile().contains("kept"));
}

TEST_F(LogTest, NestedBeginOnOneThreadRestoresTheOuterLine) {
    CreateLogFile();
    DiagLog& log = DiagLog::Instance();
    log.SetFiles(kLogFile, kLogBackupFile, 3);
    log.Begin(LogLevel::Error, LogTag::Error, u"Outer::Op");
    LogTrace(u"Inner::Op", "inner %d", 1); // logged while the outer line's arguments are computed
    log.Print("outer %d", 2);
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(":T:Inner::Op - inner 1  "));
    EXPECT_TRUE(lines[1].endsWith(":E:Outer::Op - outer 2  "));
}

TEST_F(LogTest, LoggingKeepsTheThreadsLastErrorAndErrno) {
    CreateLogFile();
    DiagLog::Instance().SetFiles(u"\\nosuchfolder\\x.log", kLogBackupFile, 3); // the file open fails
    SetLastError(12029);
    errno = ENOENT;
    LogError(u"CCamImage::SendRequest", "Request error %d", 12029);
    EXPECT_EQ(GetLastError(), 12029u);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(LogTest, LinesOfManyThreadsNeverInterleave) {
    CreateLogFile();
    DiagLog::Instance().SetFiles(kLogFile, kLogBackupFile, 3);
    DiagLog::Instance().SetConsoleForTest([](std::string_view) {});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogTrace(u"Worker::Run", "thread %d line %d", t, i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 800);
    const QRegularExpression whole(
        "^\\d{9}\\t[0-9:]{8}\\t[0-9:]{11}:T:Worker::Run - thread \\d line \\d+  $");
    for (const QString& line : lines) {
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
    }
}

} // namespace
