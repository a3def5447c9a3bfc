// The tracker of the other objects keeps the level's reference model (which
// the script view reads too) and its table the same as ones built afresh from
// the document, through every way the session changes the lines, whether the
// model was built before the change or is built only when asked for after it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_session.h"
#include "level.h"
#include "other_objects_tracker.h"

namespace morvex {
namespace {

// Each line's part, form, number and where each of its references leads.
std::string describe(const MissionDocument& doc, const ScriptModel& model) {
    std::string text = model.tag() + " " + std::to_string(model.header_line()) + "-" + std::to_string(model.last_line()) + "\n";
    for (int i = 1; i <= doc.line_count; ++i) {
        const ScriptLine& l = model.line(i);
        text += std::to_string(static_cast<int>(l.part)) + std::to_string(static_cast<int>(l.form)) + " " +
                (l.has_number ? std::to_string(l.number) : "-");
        for (const Reference& r : model.references(l)) {
            text += " [";
            for (int t : model.targets(r)) text += std::to_string(t) + ",";
            text += "]";
        }
        text += "\n";
    }
    return text;
}

struct Action {
    const char* name;
    std::function<void(DocumentSession&)> run;
    bool model_let_go = false; // the model is let go before, as choosing a level does
};

TEST(OtherObjectsTracker, TheModelReadsAsOneBuiltAfreshAfterEveryKindOfChange) {
    const Action actions[] = {
        {"a committed step", [](DocumentSession& s) {
             EditStep step(s, QStringLiteral("Insert Line 5"));
             insert_line_at(step.document(), step.level().object_tables, 5, "9 (3,3,4) DOOR 1 2 3");
             step.commit();
         }},
        // Ended without commit: the session takes the lines back and tells them.
        {"a cancelled step", [](DocumentSession& s) {
             EditStep step(s, QStringLiteral("Insert Lines"));
             insert_line_at(step.document(), step.level().object_tables, 5, "9 (3,3,4) DOOR 1 2 3");
             insert_line_at(step.document(), step.level().object_tables, 9, "40 DONOWT 0 0 0 0 0");
         }},
        {"Undo", [](DocumentSession& s) { s.undo(); }},
        {"Redo", [](DocumentSession& s) { s.redo(); }},
        {"another level", [](DocumentSession& s) { s.load_level("[2]"); }},
        {"the level again", [](DocumentSession& s) { s.load_level("[1]"); }},
        {"a step with no model", [](DocumentSession& s) {
             EditStep step(s, QStringLiteral("Insert Line 5"));
             insert_line_at(step.document(), step.level().object_tables, 5, "{ 9 (3,3,4) DOOR 1 2 3 }");
             insert_line_at(step.document(), step.level().object_tables, 6, "8 (4,4,4) PED 1 0 0");
             step.commit();
         }, true},
        {"its Undo with no model", [](DocumentSession& s) { s.undo(); }, true},
    };
    DocumentSession session;
    session.start_new({"[1]", "Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0", "4 (1,1,4) TRIGGER 20 0",
                       "5 (2,2,4) DOOR 1 2 3", "6 (70,70,2) PED 1 0 0", "-1", "20 DESTROY 5 30 -1 0 0",
                       "30 DONOWT 0 0 0 0 0", "-1", "[2]", "Two, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                       "1 (9,9,4) DOOR 1 2 3", "-1", "-1"});
    session.load_level("[1]");
    OtherObjectsTracker tracker(session);
    for (const Action& action : actions) {
        if (action.model_let_go) tracker.forget_model();
        action.run(session);
        const MissionDocument& doc = session.document();
        const ScriptModel fresh = ScriptModel::build(doc, session.level().current_level.get());
        // The table first: asking for the model builds it.
        EXPECT_EQ(tracker.table(), other_objects(doc, fresh)) << "after " << action.name;
        EXPECT_EQ(describe(doc, tracker.model()), describe(doc, fresh)) << "after " << action.name;
    }
}

} // namespace
} // namespace morvex
