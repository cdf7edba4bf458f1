/*
 * Sends each log line to a console logger on stderr, an optional rotating file and the registered
 * sinks. Write and Diagnostic both end in WriteLine, which writes to the loggers under the mutex
 * of one process-wide state, then calls copies of the sinks with that mutex released. The setters
 * change the same state under the same mutex. LogCapture is built on top as a sink that gathers
 * lines in a vector with a mutex of its own.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> console = [] {
        auto logger =
            std::make_shared<spdlog::logger>("encore", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        logger->set_pattern("[%l] %v");
        logger->set_level(spdlog::level::info);
        return logger;
    }();
    std::shared_ptr<spdlog::logger> file;
    std::map<int, Log::Sink> sinks;
    bool diagnostics = false;
    int nextSinkId = 1;
};

// Built on the first call, so a line logged while other statics are being constructed still finds
// its state ready.
LogState& TheLog() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

void WriteLine(LogLevel level, std::string text, bool diagnostic) {
    LogState& state = TheLog();
    std::vector<Log::Sink> sinks;
    {
        std::lock_guard lock(state.mutex);
        if (!diagnostic || state.diagnostics) {
            // The text is passed as an argument, not as the format, so braces in it are printed as
            // they stand.
            state.console->log(ToSpd(level), "{}", text);
            if (state.file) state.file->log(ToSpd(level), "{}", text);
        }
        // Sinks are copied here and called after the lock is released, so a sink may call back
        // into Log; the mutex is not recursive. The copy stands outside the diagnostics test, so
        // sinks get every line, in the order they were added.
        for (auto& [id, sink] : state.sinks) sinks.push_back(sink);
    }
    const LogLine line{level, std::move(text)};
    for (auto& sink : sinks) sink(line);
}

}  // namespace

void Log::Write(LogLevel level, std::string text) {
    WriteLine(level, std::move(text), false);
}

void Log::Diagnostic(LogLevel level, std::string text) {
    WriteLine(level, std::move(text), true);
}

void Log::SetDiagnostics(bool on) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    state.diagnostics = on;
}

std::string Log::FileFaultLine(std::string_view file, std::string_view where, std::string_view what) {
    return where.empty() ? fmt::format("{}: {}", file, what) : fmt::format("{}: {}: {}", file, where, what);
}

std::string Log::FileFault(LogLevel level, std::string_view file, std::string_view where, std::string_view what) {
    std::string line = FileFaultLine(file, where, what);
    Write(level, line);
    return line;
}

void Log::SetFile(const std::string& path) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    // The old logger is let go before the new one opens, so the same path can be given again. If
    // opening fails, file stays null and lines go to the console and sinks alone.
    state.file.reset();
    if (path.empty()) return;
    try {
        state.file = std::make_shared<spdlog::logger>(
            "encore-file", std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kFileLimit, 1));
        state.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        state.file->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        // Written straight to the console logger: Log::Error would try to lock the mutex already
        // held here.
        state.console->error("cannot open the log file {}: {}", path, e.what());
    }
}

void Log::SetConsoleLevel(LogLevel level) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    state.console->set_level(ToSpd(level));
}

int Log::AddSink(Sink sink) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    // Ids start at 1 and are not reused, so removing an id twice cannot take out a later sink.
    const int id = state.nextSinkId++;
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& state = TheLog();
    std::lock_guard lock(state.mutex);
    state.sinks.erase(id);
}

LogCapture::LogCapture() {
    // The sink keeps a pointer to this capture, which is why the capture cannot be copied and why
    // the destructor removes the sink.
    m_sinkId = Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_sinkId);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& line : m_lines)
        if (line.level == level) texts.push_back(line.text);
    return texts;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

// Counts lines, not occurrences: "ab ab" counts once for "ab". An empty fragment matches every
// line.
int LogCapture::CountContaining(std::string_view fragment) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(
        m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace engine
