#pragma once
// The user's workspace folder and the read-only file system the page gets in it.
#include "core/result.hpp"

#include <boost/json/value.hpp>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell::shell {

inline constexpr std::string_view workspace_folder_name = "Tidewell-Workspace";

using EnvReader = std::function<std::optional<std::string>(const char*)>;

// HOME, then USERPROFILE, then "."; joined with the workspace folder's name.
[[nodiscard]] std::filesystem::path workspace_root_from_env(const EnvReader& read_env);
[[nodiscard]] std::optional<std::string> read_process_env(const char* name);

// Confines paths to the workspace folder and everything below it. Real paths
// are compared segment by segment, so "..", symbolic links that lead out and a
// sibling whose name merely starts with the folder's name are all refused.
class WorkspaceScope {
public:
    explicit WorkspaceScope(std::filesystem::path root);

    [[nodiscard]] Result<std::filesystem::path> resolve(std::string_view requested) const;
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

// The page's file-system operations; each answers JSON or an error text.
namespace workspace_fs {
[[nodiscard]] Result<boost::json::value> exists(const WorkspaceScope& scope, std::string_view path);
[[nodiscard]] Result<boost::json::value> create_dir(const WorkspaceScope& scope,
                                                    std::string_view path);
[[nodiscard]] Result<boost::json::value> read_dir(const WorkspaceScope& scope,
                                                  std::string_view path);
[[nodiscard]] Result<boost::json::value> read_file(const WorkspaceScope& scope,
                                                   std::string_view path);
[[nodiscard]] Result<boost::json::value> read_text_file(const WorkspaceScope& scope,
                                                        std::string_view path);
[[nodiscard]] Result<boost::json::value> read_text_lines(const WorkspaceScope& scope,
                                                         std::string_view path);
} // namespace workspace_fs

} // namespace tidewell::shell
