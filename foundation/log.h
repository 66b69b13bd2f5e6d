#pragma once
// The diagnostic log: one instance per module (the viewer and the stream control each hold
// their own), writing every line to standard error when the environment has LUMENFOLD_DEBUG=1
// and, when "\windows\ZelPPCLog.log" existed when the module started, to that file, rotated into
// "\windows\ZelPPCLog2.log". The password of a URL in a line ("http://user:secret@host/") is written as
// "****".

#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace LogLevel {
inline constexpr int Info = 1;
inline constexpr int Error = 1;
inline constexpr int State = 2;
inline constexpr int Warning = 2;
inline constexpr int Trace = 3;
} // namespace LogLevel

namespace LogTag {
inline constexpr char16_t Info[] = u":I:";
inline constexpr char16_t Error[] = u":E:";
inline constexpr char16_t State[] = u":S:";
inline constexpr char16_t Warning[] = u":W:";
inline constexpr char16_t Trace[] = u":T:";
} // namespace LogTag

// The log file pair and its size limit.
inline constexpr char16_t kLogFile[] = u"\\windows\\ZelPPCLog.log";
inline constexpr char16_t kLogBackupFile[] = u"\\windows\\ZelPPCLog2.log";
inline constexpr long kLogRotateSize = 400000;

class DiagLog {
  public:
    static constexpr size_t kLineSize = 512;
    static constexpr size_t kMessageSize = 512;

    static DiagLog& Instance();

    void SetPrefix(const char16_t* prefix, int consoleLevel);
    // Paths are device names ("\windows\ZelPPCLog.log"), mapped under the data root here.
    void SetFiles(const char16_t* logPath, const char16_t* backupPath, int fileLevel);

    // Opens a line: takes the lock until the matching Print/PrintWide on this thread.
    // function is a name such as u"CCamImage::put_URL", or u"" for none.
    void Begin(int level, const char16_t* tag, const char16_t* function);
    // Closes the line. "%S" takes a UTF-16 text (const char16_t*), "%s" a UTF-8 text.
    void Print(const char* format, ...);
    void PrintWide(const char16_t* format, ...);

    // Where console lines go; standard error (with LUMENFOLD_DEBUG=1) unless a test captures them.
    void SetConsoleForTest(std::function<void(std::string_view)> console);
    // Back to the state of a new instance (no prefix, console level 3, no file).
    void ResetForTest();

  private:
    struct Context {
        uint32_t lastError;
        int savedErrno;
        int level;
        const char16_t* tag;
        const char16_t* function;
    };

    DiagLog();
    void WriteLine(const char* message);
    void WriteToFile();
    // Moves the log of the given size into the backup file and starts it afresh.
    // The log, open and locked, is copied to the backup and emptied.
    void Rotate(FILE* file, const char* stamp, long size);
    bool CopyToBackup() const;
    void Console(std::string_view text);
    void End();

    std::recursive_mutex lock;
    char16_t line[kLineSize];
    char message[kMessageSize];
    char lineUtf8[kLineSize * 3 + 1];
    std::u16string prefix;
    int depth = 0;
    std::string logPath;    // host path of the current log file
    std::string backupPath; // host path of the previous log file
    int fileLevel = 0;
    int consoleLevel = 3;
    uint32_t lastTick = 0;
    long rotateAt = kLogRotateSize; // the size past which the log is rotated
    Context current{};
    std::vector<Context> saved;
    std::function<void(std::string_view)> console;
};

// Switches file logging on when "\windows\ZelPPCLog.log" exists (the presence of the file is the
// switch), then logs "Initialize application version '<version>'".
void StartDiagLog(const char16_t* prefix, const char16_t* function, const QString& versionText);

// A QString as the UTF-16 argument of "%S"; valid until the end of the full expression.
inline const char16_t* Wide(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

namespace LogDetail {
template <typename... Args>
void Write(int level, const char16_t* tag, const char16_t* function, const char* format, Args... args) {
    static_assert((std::is_scalar_v<Args> && ...), "log arguments are numbers and text pointers; use Wide()");
    DiagLog& log = DiagLog::Instance();
    log.Begin(level, tag, function);
    log.Print(format, args...);
}
} // namespace LogDetail

// One line per call: level and tag, the calling operation ("Class::Operation", or u""), a format.
template <typename... Args> void LogInfo(const char16_t* function, const char* format, Args... args) {
    LogDetail::Write(LogLevel::Info, LogTag::Info, function, format, args...);
}
template <typename... Args> void LogError(const char16_t* function, const char* format, Args... args) {
    LogDetail::Write(LogLevel::Error, LogTag::Error, function, format, args...);
}
template <typename... Args> void LogState(const char16_t* function, const char* format, Args... args) {
    LogDetail::Write(LogLevel::State, LogTag::State, function, format, args...);
}
template <typename... Args> void LogWarning(const char16_t* function, const char* format, Args... args) {
    LogDetail::Write(LogLevel::Warning, LogTag::Warning, function, format, args...);
}
template <typename... Args> void LogTrace(const char16_t* function, const char* format, Args... args) {
    LogDetail::Write(LogLevel::Trace, LogTag::Trace, function, format, args...);
}
