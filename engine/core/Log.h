#pragma once
// Logging: fmt-formatted lines to stderr and the log file; tests attach a capture.
#include <fmt/core.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    // A line whose text is built at run time (a message read from data, say) and is not a format.
    static void Write(LogLevel level, std::string text);

    // The one shape of a fault in a file, for every loader: "<file>: <where>: <what>", or "<file>: <what>" when
    // `where` (a JSON pointer, "row 3", ...) is empty. `file` is the path under the assets root. Returns the line.
    [[nodiscard]] static std::string FileFaultLine(std::string_view file, std::string_view where,
                                                   std::string_view what);
    static std::string FileFault(LogLevel level, std::string_view file, std::string_view where, std::string_view what);

    // A line a behaviour writes every frame (a value it reads back, say): captures always get it, the console
    // and the log file only when diagnostics are asked for, so a long session's log is not flooded with it.
    static void Diagnostic(LogLevel level, std::string text);
    static void SetDiagnostics(bool on);

    // Also write every line to this file (appending); empty closes it. The file is kept under kFileLimit bytes:
    // when it would pass that, it becomes "<name>.1.<ext>" (replacing the older one) and a new file is begun.
    static void SetFile(const std::string& path);
    static constexpr size_t kFileLimit = size_t{1} << 20;
    // Lines below this level are not written to stderr (the file and captures get every line).
    static void SetConsoleLevel(LogLevel level);

    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every line written while it lives; tests assert exact lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<LogLine> Lines() const;
    [[nodiscard]] std::vector<std::string> Texts(LogLevel level) const;
    [[nodiscard]] int Count(std::string_view text) const;
    [[nodiscard]] int CountContaining(std::string_view fragment) const;
    [[nodiscard]] bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
    int m_sinkId = 0;
};

}  // namespace engine
