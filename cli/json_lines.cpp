/*
 * Turns the events of a run into lines of JSON text, built by hand by appending to strings. Text
 * values pass through JsonString or AppendJsonString, which escape them; numbers and fixed words
 * go in as they are. Finished objects reach the output through Write, while those about a path go
 * through WriteAbout, which receives them without their closing brace. With project tallies set,
 * both queue in m_held until Summary calls WriteHeld, and the destructor writes out what a run
 * without a summary left behind.
 */
#include "json_lines.h"

#include <cstdio>

#include "../engine/rules/file_category.h"
#include "../engine/request/profile_rule.h"
#include "platform.h"

namespace {

// The length of the valid UTF-8 sequence at `s` (of `left` bytes), or 0.
// Overlong forms, surrogates and values above U+10FFFF are not valid.
std::size_t Utf8Length(const unsigned char* s, std::size_t left)
{
    // Reads s[0] unchecked, so `left` must be at least 1.
    unsigned char c = s[0];
    std::size_t length;
    unsigned min;
    unsigned value;
    if (c < 0x80) return 1;
    // clang-format off
    if (c >= 0xC2 && c <= 0xDF) { length = 2; min = 0x80; value = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { length = 3; min = 0x800; value = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { length = 4; min = 0x10000; value = c & 0x07; }
    else return 0;
    // clang-format on
    if (left < length) return 0;
    // Each further byte must look like 10xxxxxx and adds six bits: C3 A9 starts with value 3 and
    // ends as (3 << 6) | 0x29 = 0xE9, length 2.
    for (std::size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (s[i] & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below its min of 0x800,
    // and ED A0 80 decodes to 0xD800, a surrogate.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// Starts with a comma, so it can only follow an earlier field. `json` must already be valid JSON,
// with text quoted and escaped; `name` goes in unescaped.
std::string Field(const char* name, const std::string& json) { return std::string(",\"") + name + "\":" + json; }

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::string TallyObject(const Tally& tally)
{
    return "{\"count\":" + Number(tally.count) + ",\"bytes\":" + Number(tally.bytes) + "}";
}

// "delete" a file, "remove" a build output folder; what goes to the trash
// is "trash", with the entry it was: a file, a build output folder, or a
// subfolder of a kept one, moved whole.
std::string ActionOf(const ActionReport& report)
{
    const bool file = report.action == CleaningAction::RemoveFile;
    // Yields a value and a whole further field, such as "trash","entry":"file". This fits only
    // because the caller has just written the "action" key.
    if (report.disposal == DisposalKind::Trash)
        return "\"trash\"" + Field("entry", file                       ? "\"file\""
                                            : report.buildOutputFolder ? "\"folder\""
                                                                       : "\"subfolder\"");
    return file ? "\"delete\"" : "\"remove\"";
}

}  // namespace

namespace {

// `text`, UTF-8, as the inside of a JSON string: runs of printable ASCII
// go in whole, the rest a character at a time.
void AppendJsonText(std::string& json, const std::string& bytes)
{
    static const char hex[] = "0123456789abcdef";
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        // `plain` runs ahead to the first byte that needs a decision; the run may be empty, when
        // two such bytes are neighbours.
        std::size_t plain = i;
        while (plain < bytes.size() && s[plain] >= 0x20 && s[plain] < 0x80 && s[plain] != '"' && s[plain] != '\\')
            ++plain;
        json.append(bytes, i, plain - i);
        i = plain;
        if (i == bytes.size()) break;
        unsigned char c = s[i];
        std::size_t length = Utf8Length(s + i, bytes.size() - i);
        if (length == 0) {
            json += "\\udc";
            json += hex[c >> 4];
            json += hex[c & 15];
            i += 1;
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
            i += 1;
        } else if (c < 0x20) {
            const char* named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
            if (named) {
                json += named;
            } else {
                json += "\\u00";
                json += hex[c >> 4];
                json += hex[c & 15];
            }
            i += 1;
        } else {
            // What remains is 0x7F or a valid multi-byte sequence, which JSON allows unescaped.
            json.append(bytes, i, length);
            i += length;
        }
    }
}

void AppendJsonString(std::string& json, const std::string& text)
{
    json += '"';
    AppendJsonText(json, SystemTextAsUtf8(text));
    json += '"';
}

// ,"name":value
void AppendField(std::string& object, const char* name, const char* value)
{
    object += ",\"";
    object += name;
    object += "\":";
    object += value;
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string json;
    // Room for the text and its two quotes; escapes make the string grow beyond it.
    json.reserve(text.size() + 2);
    AppendJsonString(json, text);
    return json;
}

// Built in one string: an object is written for every action.
void JsonLines::Action(const ActionReport& report)
{
    const bool file = report.action == CleaningAction::RemoveFile;
    // May be null, when the action came from no listed rule; the uses below test for it.
    const ProfileRuleInfo* rule = InfoOf(report.rule);
    std::string object;
    object.reserve(160 + report.path.str().size());
    object += "{\"action\":";
    object += ActionOf(report);
    object += ",\"path\":";
    AppendJsonString(object, report.path.str());
    if (file) {
        object += ",\"category\":";
        // The first name available wins: the file's category, else the rule that took it, else the
        // general "build-output".
        AppendJsonString(object, report.category ? report.category->name : rule ? rule->name : "build-output");
    } else {
        AppendField(object, "files", Number(report.files).c_str());
    }
    // A folder names its rule in a field of its own; for a file the rule shows only as the
    // fallback category above.
    if (!file && rule) {
        object += ",\"rule\":";
        AppendJsonString(object, rule->name);
    }
    AppendField(object, "bytes", Number(report.bytes).c_str());
    if (report.disposal == DisposalKind::Preview) AppendField(object, "dry_run", "true");
    if (report.withFolder) AppendField(object, "with_folder", "true");
    AppendField(object, "ok", report.ok ? "true" : "false");
    // Not attempted is no failure: it has no reason, but an outcome of its own.
    if (!report.attempted) {
        AppendField(object, "outcome", "\"not_attempted\"");
    } else if (!report.ok) {
        object += ",\"error\":";
        AppendJsonString(object, report.error.str());
    }
    // The object is still open here: WriteAbout closes it, at once or after the project field has
    // been added.
    WriteAbout(std::move(object), report.path, !file);
}

void JsonLines::Unlistable(const CString& path, const std::string& message, const std::string& reason)
{
    WriteAbout("{\"action\":\"error\"" + Field("path", JsonString(path.str())) + Field("message", JsonString(message)) +
                   Field("error", JsonString(reason)),
               path, true);
}

void JsonLines::InUse(const CString& solution)
{
    // Handed to Write already closed, so it gets no project field, yet it keeps its place among
    // held objects.
    Write("{\"action\":\"in_use\"" + Field("solution", JsonString(solution.str())) + "}");
}

void JsonLines::Error(const std::string& message)
{
    Write("{\"action\":\"error\"" + Field("message", JsonString(message)) + "}");
}

void JsonLines::Summary(const RunSummary& summary, int status)
{
    std::string categories;
    for (const FileCategoryInfo& info : kFileCategories)
        categories += (categories.empty() ? "" : ",") + JsonString(info.name) + ":" +
                      TallyObject(summary.Category(CategoryIndex(info)));
    // The leading comma relies on the loop above having written at least one category.
    categories += "," + JsonString("build-output") + ":" + TallyObject(summary.BuildOutputFiles());
    std::string rules;
    for (const ProfileRuleInfo& info : kProfileRules) {
        const std::size_t index = RuleIndex(info.rule);
        // Rules the summary does not list are left out altogether, not shown with zeros.
        if (!summary.ListsRule(index)) continue;
        const Tally& files = summary.RuleFiles(index);
        rules += (rules.empty() ? "" : ",") + JsonString(info.name) + ":{\"count\":" + Number(files.count) +
                 ",\"bytes\":" + Number(files.bytes) + ",\"folders\":" + Number(summary.RuleFolders(index)) + "}";
    }
    std::string inUse;
    for (const std::string& name : summary.InUse()) inUse += (inUse.empty() ? "" : ",") + JsonString(name);
    // Only a run that asked for the rules lists them: other runs' objects stay as they were.
    const std::string byRules = summary.GroupsByRules()
                                    ? Field("rules", "{" + rules + "}") + Field("in_use", "[" + inUse + "]")
                                    : "";
    std::string failures;
    // Fetched once, so that the "failed" count and the "failures" list come from the same vector
    // and agree.
    const std::vector<std::string> described = summary.Failures();
    for (const std::string& failure : described) failures += (failures.empty() ? "" : ",") + JsonString(failure);
    // Must come before the summary object is written: it puts the held lines out first and sets
    // m_released, without which Write would queue the summary too.
    WriteHeld();
    Write("{\"action\":\"summary\"" + Field("dry_run", summary.DryRun() ? "true" : "false") +
          Field("trash", summary.Trash() && !summary.DryRun() ? "true" : "false") +
          Field("files", TallyObject(summary.Files())) + Field("folders", Number(summary.Folders())) +
          Field("categories", "{" + categories + "}") + byRules + ProjectsField() +
          Field("kept", "{\"tracked\":" + Number(summary.Kept(KeptReason::Tracked)) +
                            ",\"not_ignored\":" + Number(summary.Kept(KeptReason::NotIgnored)) +
                            ",\"untracked\":" + Number(summary.Kept(KeptReason::Untracked)) +
                            ",\"unlisted_repository\":" + Number(summary.Kept(KeptReason::UnlistedRepository)) +
                            ",\"recent_files\":" + Number(summary.RecentFiles()) +
                            ",\"recent_folders\":" + Number(summary.RecentFolders()) +
                            ",\"other_file_systems\":" + Number(summary.OtherFileSystems()) +
                            ",\"package_folders\":" + Number(summary.KeptPackageFolders()) + "}") +
          Field("not_attempted", "{\"files\":" + Number(summary.NotAttemptedFiles()) +
                                     ",\"folders\":" + Number(summary.NotAttemptedFolders()) + "}") +
          Field("failed", Number(described.size())) + Field("failures", "[" + failures + "]") +
          Field("status", Number(static_cast<std::uint64_t>(status))) + "}");
}

void JsonLines::WriteAbout(std::string object, const CString& path, bool folder)
{
    if (!m_projects) {
        Write(object + "}");
        return;
    }
    // The current tally changes when the run moves to its next DIRECTORY, so its address is taken
    // now. The tally must stay at that address until WriteHeld has used it.
    m_held.push_back({std::move(object), true, path, folder, &m_projects->Current()});
}

void JsonLines::Write(const std::string& object)
{
    // Complete objects are queued as well, so that they do not overtake earlier ones still waiting
    // for their project.
    if (m_projects && !m_released) {
        m_held.push_back({object, false, CString(), false, nullptr});
        return;
    }
    m_out.WriteLine(object.data(), object.size());
}

JsonLines::~JsonLines()
{
    // After WriteHeld there is nothing left to rescue. Otherwise the open objects get just their
    // brace, and exceptions stop here because one leaving a destructor would end the program.
    if (m_released) return;
    try {
        for (Held& held : m_held) {
            if (held.about) held.object += "}";
            m_out.WriteLine(held.object.data(), held.object.size());
        }
    } catch (...) {  // NOLINT(bugprone-empty-catch): no memory left to say more with
    }
}

// After the walk: each held object with the project it is about.
void JsonLines::WriteHeld()
{
    // Set before the loop, because Write would otherwise push each object back onto m_held while
    // the loop is walking it.
    m_released = true;
    for (Held& held : m_held) {
        // Only objects queued by WriteAbout are still open and carry a tally; for the others the
        // pointer is null.
        if (held.about)
            held.object += Field("project", JsonString(held.tally->ProjectPathOf(held.path.str(), held.folder))) + "}";
        Write(held.object);
    }
    m_held.clear();
}

// The table of --by-project: one object per project, largest first.
std::string JsonLines::ProjectsField() const
{
    // An empty string adds nothing to the summary, so the field is absent, not an empty list, when
    // projects are not tallied.
    if (!m_projects) return "";
    std::string rows;
    for (const ProjectRow& row : m_projects->Rows())
        rows += std::string(rows.empty() ? "" : ",") + "{\"project\":" + JsonString(row.path) +
                Field("files", Number(row.files)) + Field("folders", Number(row.folders)) +
                Field("bytes", Number(row.bytes)) +
                Field("last_built", row.newest == 0 ? "null" : std::to_string(row.newest)) + "}";
    // With no rows this still gives a "projects" field, holding []. A row whose `newest` is 0
    // shows "last_built" as null instead of a time.
    return Field("projects", "[" + rows + "]");
}
