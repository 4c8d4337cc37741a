// Build-time generator: reads the front end's build output and writes one C++
// source with every file brotli-compressed in a perfect-hash table, identical
// files sharing one value, and the inline-script hashes of each HTML page.
//
//   embed_assets <web/dist> <output.cpp> [accessor]
//
// The accessor defaults to EmbeddedAssets::compiled; tests build a second
// table from a fixture folder under another name.
#include "core/perfect_hash.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <brotli/encode.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sodium.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace tw = tidewell::shell;

namespace {

struct Asset {
    std::string key;
    std::size_t blob = 0;
    std::vector<std::string> script_hashes;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string compress(const std::string& bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
    std::size_t size = out.size();
    const bool ok =
        BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              &size, reinterpret_cast<std::uint8_t*>(out.data()));
    if (!ok) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string policy_hash(const std::string& script) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(script.data()),
                       script.size());
    return "'sha256-" + tw::text::base64_encode(digest) + "'";
}

// The bodies of the page's <script> elements that have no src attribute.
std::vector<std::string> inline_scripts(const std::string& html) {
    const std::string folded = lower(html);
    std::vector<std::string> scripts;
    std::size_t at = 0;
    while ((at = folded.find("<script", at)) != std::string::npos) {
        const std::size_t tag_end = folded.find('>', at);
        if (tag_end == std::string::npos) {
            break;
        }
        const std::string tag = folded.substr(at, tag_end - at);
        const std::size_t close = folded.find("</script", tag_end);
        if (close == std::string::npos) {
            break;
        }
        const bool external =
            tag.find(" src=") != std::string::npos || tag.find(" src =") != std::string::npos ||
            tag.find("\tsrc=") != std::string::npos || tag.find("\nsrc=") != std::string::npos;
        if (!external) {
            scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        }
        at = close;
    }
    return scripts;
}

void write_literal(std::ostream& out, const std::string& bytes) {
    constexpr std::size_t line_bytes = 64;
    out << "\"";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % line_bytes == 0) {
            out << "\"\n    \"";
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out << static_cast<char>(c);
        } else {
            std::array<char, 5> escaped{};
            (void)std::snprintf(escaped.data(), escaped.size(), "\\%03o", c);
            out << escaped.data();
        }
    }
    out << "\"";
}

std::string quoted(const std::string& text) {
    std::ostringstream out;
    write_literal(out, text);
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: embed_assets <web/dist> <output.cpp> [accessor]\n";
        return 2;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const fs::path dist = args[0];
    const std::string accessor = args.size() == 3 ? args[2] : "EmbeddedAssets::compiled";
    if (sodium_init() < 0 || !fs::is_directory(dist)) {
        std::cerr << "embed_assets: " << dist << " is not a folder (run: npm run build -w web)\n";
        return 1;
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<Asset> assets;
    std::vector<std::string> blobs;
    std::map<std::string, std::size_t> blob_of_content;
    std::size_t raw_total = 0;
    for (const auto& file : files) {
        const std::string bytes = read_file(file);
        raw_total += bytes.size();
        Asset asset{"/" + fs::relative(file, dist).generic_string(), 0, {}};
        const auto [it, inserted] = blob_of_content.try_emplace(bytes, blobs.size());
        if (inserted) {
            blobs.push_back(compress(bytes));
        }
        asset.blob = it->second;
        if (file.extension() == ".html") {
            for (const auto& script : inline_scripts(bytes)) {
                asset.script_hashes.push_back(policy_hash(script));
            }
        }
        assets.push_back(std::move(asset));
    }

    std::vector<std::string> keys;
    keys.reserve(assets.size());
    for (const auto& asset : assets) {
        keys.push_back(asset.key);
    }
    const auto layout = tw::build_perfect_hash(keys);
    if (!layout) {
        std::cerr << "embed_assets: no perfect hash found\n";
        return 1;
    }
    std::vector<const Asset*> slots(assets.size(), nullptr);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        slots[layout->slot_of[i]] = &assets[i];
    }

    std::ostringstream out;
    out << "// Generated from the front end's build output by embed_assets. Do not edit.\n"
        << "#include \"core/embedded_assets.hpp\"\n\n"
        << "namespace tidewell::shell {\n\nnamespace {\n\n";
    for (std::size_t b = 0; b < blobs.size(); ++b) {
        out << "constexpr char blob_" << b << "[] =\n    ";
        write_literal(out, blobs[b]);
        out << ";\n\n";
    }
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (assets[i].script_hashes.empty()) {
            continue;
        }
        out << "constexpr std::string_view hashes_" << i << "[] = {";
        for (const auto& hash : assets[i].script_hashes) {
            out << quoted(hash) << ", ";
        }
        out << "};\n";
    }
    if (assets.empty()) {
        out << "constexpr EmbeddedAssets table({}, {});\n";
    } else {
        out << "\nconstexpr AssetEntry slots[] = {\n";
        for (const Asset* asset : slots) {
            const auto index = static_cast<std::size_t>(asset - assets.data());
            out << "    {" << quoted(asset->key) << ", std::string_view(blob_" << asset->blob
                << ", sizeof blob_" << asset->blob << " - 1), ";
            if (asset->script_hashes.empty()) {
                out << "{}";
            } else {
                out << "hashes_" << index;
            }
            out << "},\n";
        }
        out << "};\n\nconstexpr std::uint32_t seeds[] = {";
        for (const auto seed : layout->seeds) {
            out << seed << "U, ";
        }
        out << "};\n\nconstexpr EmbeddedAssets table(slots, seeds);\n";
    }
    out << "\n} // namespace\n\n"
        << "const EmbeddedAssets& " << accessor << "() { return table; }\n\n"
        << "} // namespace tidewell::shell\n";

    std::ofstream(args[1], std::ios::binary) << out.str();
    std::size_t packed_total = 0;
    for (const auto& blob : blobs) {
        packed_total += blob.size();
    }
    std::cout << "embed_assets: " << assets.size() << " files, " << blobs.size() << " distinct, "
              << raw_total << " -> " << packed_total << " bytes\n";
    return 0;
}
