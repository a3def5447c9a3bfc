/*
 * Sets up, fills and empties a mission document's line table, finds level tags, and turns failures
 * into numbers and message texts. Filling and closing both put a full-size table in place and
 * write the read-only fields through DocumentAccess. The message functions keep no state and only
 * build strings from their arguments and the size cap.
 */
#include "mission_document.h"

#include <algorithm>

#include "document_access.h"

namespace morvex {

const std::array<std::string_view, level_count> level_tags = {
    "[1]",    "[2]",    "[1001]", "[1002]", "[1003]", "[1004]", "[102]",  "[103]",  "[1101]",
    "[1102]", "[1103]", "[1104]", "[202]",  "[203]",  "[1201]", "[1202]", "[1203]", "[1204]",
};

// The match is exact, brackets included: "[1001]" gives 2, while "1001" gives nothing.
std::optional<int> level_tag_index(std::string_view tag) {
    for (int i = 0; i < level_count; ++i)
        if (level_tags[static_cast<size_t>(i)] == tag) return i;
    return std::nullopt;
}

MissionDocument::MissionDocument() { DocumentAccess::lines(*this) = LineTable(table_size); }

void start_document(MissionDocument& doc, const std::vector<std::string>& lines) {
    auto& table = DocumentAccess::lines(doc);
    table = LineTable(table_size);
    // Lines past line_limit are dropped without any failure being reported.
    const int n = std::min(static_cast<int>(lines.size()), line_limit);
    size_t bytes = 0;
    for (int i = 0; i < n; ++i) bytes += lines[static_cast<size_t>(i)].size();
    LineTable::Fill fill(table, bytes);
    for (int i = 0; i < n; ++i) {
        const std::string& text = lines[static_cast<size_t>(i)];
        // The start is the store's size before this text is appended, so the order of these two
        // calls matters: "ab" then "c" become (0, 2) and (2, 1).
        fill.line(i + 1, fill.bytes().size(), text.size());
        fill.bytes().append(text);
    }
    // Until this hands the store over, the entries name bytes the table does not hold yet.
    fill.finish(n);
    DocumentAccess::count(doc) = n;
    doc.ends_without_line_end = false;
}

void close_document(MissionDocument& doc) {
    DocumentAccess::count(doc) = 0;
    DocumentAccess::lines(doc) = LineTable(table_size);
    doc.ends_without_line_end = false;
}

// Kinds share numbers (7 stands for three of them), so a number cannot be turned back into its
// kind.
int failure_number(FailureKind kind) {
    switch (kind) {
    case FailureKind::too_large: return 7; // Out of memory, as the table is full
    case FailureKind::no_such_file: return 53;
    case FailureKind::cannot_open: return 75;
    case FailureKind::empty_file: return 62;
    case FailureKind::read_error: return 57;
    case FailureKind::already_open: return 70;
    case FailureKind::path_not_found: return 76;
    case FailureKind::disk_full: return 61;
    case FailureKind::write_error: return 57;
    case FailureKind::over_size_cap: return 7;
    case FailureKind::not_regular_file: return 75;
    case FailureKind::save_over_size_cap: return 7;
    }
    // Reached only by a value outside the enumerators.
    return 57;
}

std::string error_message(const FileFailure& failure) {
    // Shows the number stored in the failure, not one worked out from its kind, and leaves out the
    // detail.
    return "Error " + std::to_string(failure.number) + " has occured";
}

std::array<std::string, 2> too_large_messages(const std::string& path, const std::string& program) {
    return {"Sorry, the file " + path + " is too large for " + program,
            "Please report this error as the section \"" + std::string(reporting_section) +
                "\" of the help (Help > Contents) and of the README describes."};
}

std::string over_size_cap_message(const std::string& path) {
    return "Sorry, the file " + path + " is larger than " + std::to_string(mission_size_cap / (1024 * 1024)) +
           " MiB, far more than a mission file holds, and was not read.";
}

} // namespace morvex

namespace morvex {

std::string save_over_size_cap_message(const std::string& path) {
    return "Sorry, the document would be larger than " + std::to_string(mission_size_cap / (1024 * 1024)) +
           " MiB, more than Morvex2 reads, and was not saved. " + path + " keeps what it held.";
}

} // namespace morvex
