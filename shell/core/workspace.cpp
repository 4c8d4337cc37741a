/*
 * Picks the workspace folder from the environment, confines page-supplied paths to it and
 * implements the page's file operations on top of that. Each operation first calls
 * WorkspaceScope::resolve, which demands an absolute path, turns both root and target into real
 * paths and compares them segment by segment. Results are Boost.JSON values or error texts, and
 * the two text readers also demand valid UTF-8 content.
 */
#include "core/workspace.hpp"

#include "core/text.hpp"

#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tidewell::shell {

namespace fs = std::filesystem;

std::optional<std::string> read_process_env(const char* name) {
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): read at start-up
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

fs::path workspace_root_from_env(const EnvReader& read_env) {
    // A variable that is unset or not valid UTF-8 is skipped. An empty value still passes and
    // gives a relative path of just the folder name.
    for (const char* name : {"HOME", "USERPROFILE"}) {
        if (auto value = read_env(name); value && text::is_valid_utf8(*value)) {
            return fs::path(*value) / workspace_folder_name;
        }
    }
    return fs::path(".") / workspace_folder_name;
}

namespace {

fs::path real_path(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical follows links for the part of the path that exists and normalises the rest,
    // so targets that do not exist yet still resolve. On error, the path is only normalised
    // lexically.
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : resolved;
}

// Component-wise prefix test. Root /a/Tidewell-Workspace accepts itself and
// /a/Tidewell-Workspace/x but refuses /a/Tidewell-Workspace2, whose last component differs as a
// whole.
bool is_within(const fs::path& root, const fs::path& target) {
    auto target_part = target.begin();
    for (const auto& root_part : root) {
        if (root_part.empty()) {
            continue; // a trailing separator
        }
        if (target_part == target.end() || *target_part != root_part) {
            return false;
        }
        ++target_part;
    }
    return true;
}

Result<std::string> read_whole_file(const fs::path& path) {
    std::error_code ec;
    // Directories, missing paths and special files are refused before opening. The error code
    // keeps the check from throwing, and an error counts as not a file.
    if (!fs::is_regular_file(path, ec)) {
        return make_error("not a file: " + path.string());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return make_error("cannot open " + path.string());
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only bad() marks a failed read, since reaching end of file is the normal way the copy stops.
    if (in.bad()) {
        return make_error("cannot read " + path.string());
    }
    return bytes;
}

Result<std::string> read_utf8_file(const WorkspaceScope& scope, std::string_view requested) {
    auto path = scope.resolve(requested);
    if (!path) {
        return make_error(path.error());
    }
    auto bytes = read_whole_file(path.value());
    if (!bytes) {
        return bytes;
    }
    // Invalid UTF-8 refuses the whole file; bytes are not replaced as in to_display_text.
    if (!text::is_valid_utf8(bytes.value())) {
        return make_error("not a UTF-8 text file: " + path.value().string());
    }
    return bytes;
}

} // namespace

WorkspaceScope::WorkspaceScope(fs::path root) : m_root(std::move(root)) {}

Result<fs::path> WorkspaceScope::resolve(std::string_view requested) const {
    const fs::path path(requested);
    // Relative paths are refused outright, so nothing is resolved against the process's current
    // directory.
    if (requested.empty() || !path.is_absolute()) {
        return make_error("path must be absolute: " + std::string(requested));
    }
    // Resolved anew on each call: the folder may be created after start-up.
    const fs::path root = real_path(fs::absolute(m_root));
    fs::path target = real_path(path);
    if (!is_within(root, target)) {
        return make_error("path is outside the workspace folder: " + std::string(requested));
    }
    // The real path is returned, so callers act on the resolved location rather than on the text
    // the page sent.
    return target;
}

namespace workspace_fs {

Result<boost::json::value> exists(const WorkspaceScope& scope, std::string_view path) {
    auto resolved = scope.resolve(path);
    if (!resolved) {
        return make_error(resolved.error());
    }
    std::error_code ec;
    // An error while checking answers false instead of failing.
    return boost::json::value(fs::exists(resolved.value(), ec));
}

Result<boost::json::value> create_dir(const WorkspaceScope& scope, std::string_view path) {
    auto resolved = scope.resolve(path);
    if (!resolved) {
        return make_error(resolved.error());
    }
    std::error_code ec;
    // Missing parents are created too, and an already existing directory is not an error, so the
    // answer is null.
    fs::create_directories(resolved.value(), ec);
    if (ec) {
        return make_error(ec.message());
    }
    return boost::json::value(nullptr);
}

Result<boost::json::value> read_dir(const WorkspaceScope& scope, std::string_view path) {
    auto resolved = scope.resolve(path);
    if (!resolved) {
        return make_error(resolved.error());
    }
    std::error_code ec;
    fs::directory_iterator it(resolved.value(), ec);
    if (ec) {
        return make_error(ec.message());
    }
    boost::json::array entries;
    // increment(ec) makes the iterator equal the end iterator on error, which ends the loop. The
    // error is then reported after the loop.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const auto& entry = *it;
        std::error_code type_ec;
        // type_ec keeps a failed type query from throwing, and such an entry reports false for
        // that flag. Names that are not valid UTF-8 get U+FFFD so the JSON string holds valid
        // text.
        entries.push_back(boost::json::object{
            {"name", text::to_display_text(entry.path().filename().string())},
            {"isDirectory", entry.is_directory(type_ec)},
            {"isFile", entry.is_regular_file(type_ec)},
        });
    }
    if (ec) {
        return make_error(ec.message());
    }
    return boost::json::value(std::move(entries));
}

Result<boost::json::value> read_file(const WorkspaceScope& scope, std::string_view path) {
    auto resolved = scope.resolve(path);
    if (!resolved) {
        return make_error(resolved.error());
    }
    auto bytes = read_whole_file(resolved.value());
    if (!bytes) {
        return make_error(bytes.error());
    }
    // Content of any kind is returned as base64 text inside a JSON string.
    return boost::json::value(text::base64_encode(bytes.value()));
}

Result<boost::json::value> read_text_file(const WorkspaceScope& scope, std::string_view path) {
    auto content = read_utf8_file(scope, path);
    if (!content) {
        return make_error(content.error());
    }
    return boost::json::value(content.value());
}

Result<boost::json::value> read_text_lines(const WorkspaceScope& scope, std::string_view path) {
    auto content = read_utf8_file(scope, path);
    if (!content) {
        return make_error(content.error());
    }
    boost::json::array lines;
    std::string_view rest = content.value();
    // Splits on LF and strips one trailing CR per line. The content a CR LF b LF gives ["a", "b"],
    // a final newline adds no empty line, and an empty file gives [].
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return boost::json::value(std::move(lines));
}

} // namespace workspace_fs

} // namespace tidewell::shell
