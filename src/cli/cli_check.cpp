#include "cli_support.h"
#include "mission_check.h"

namespace morvex::cli {

namespace {

// A JSON string of message bytes. The bytes of a mission file are not UTF-8 (the
// editor shows them as Latin-1), so every byte from 0x80 up is written as the
// Latin-1 character \u00XX: the output is plain ASCII, always valid JSON, and
// each byte can be had back. Control characters are escaped as well.
std::string json_string(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void print_text(const std::string& path, const std::vector<Finding>& findings) {
    for (const Finding& f : findings)
        print_line(path + ":" + std::to_string(f.line) + ": " + std::string(severity_name(f.severity)) + ": [" +
                   std::string(code_name(f.code)) + "] " + f.message + " (level " + f.level + ")");
    print_line(counts_text(count_findings(findings)));
}

// Written a finding at a time, so that a file with many findings is never
// held twice over in memory.
void print_json(const std::vector<Finding>& findings) {
    print_bytes("[");
    for (size_t n = 0; n < findings.size(); ++n) {
        const Finding& f = findings[n];
        const std::string item = std::string(n ? ",\n " : "\n ") + "{\"severity\": " +
                                 json_string(severity_name(f.severity)) + ", \"code\": " + json_string(code_name(f.code)) +
                                 ", \"level\": " + json_string(f.level) + ", \"line\": " + std::to_string(f.line) +
                                 ", \"message\": " + json_string(f.message) + "}";
        print_bytes(item);
    }
    print_line(findings.empty() ? "]" : "\n]");
}

} // namespace

int cmd_check(Args args) {
    bool json = false;
    Args rest;
    for (std::string& arg : args) {
        if (arg == "--json")
            json = true;
        else
            rest.push_back(std::move(arg));
    }
    const char* usage = "check FILE [TAG] [--json]";
    if (rest.empty() || rest.size() > 2 || (rest.size() == 2 && !level_tag_argument(rest[1])))
        return usage_error(usage);
    MissionDocument doc;
    auto levels = read_or_report(doc, rest[0]);
    if (!levels) return exit_failure;
    std::vector<Finding> findings;
    if (rest.size() == 2) {
        if (!(*levels)[static_cast<size_t>(*level_tag_index(rest[1]))]) return fail("Level " + rest[1] + " not found");
        findings = check_level(doc, rest[1]);
    } else {
        findings = check_mission(doc);
    }
    if (json)
        print_json(findings);
    else
        print_text(rest[0], findings);
    if (!flush_output()) return exit_failure;
    return count_findings(findings).errors ? exit_failure : exit_ok;
}

} // namespace morvex::cli
