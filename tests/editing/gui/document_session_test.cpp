// The document session: edit steps, their cancelling, the history's clean
// state as "modified", and what the views are told.
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>

#include "document_session.h"
#include "test_files.h"

namespace morvex {
namespace {

using Splice = std::tuple<int, int, int>;

// Level [1] of a saved file: two parked cars, a player, one statement.
class SessionTest : public ::testing::Test {
protected:
    // The order of these members matters: the path needs the folder, and the two references need
    // the session. They are bound once, before SetUp reads the file, so the tests rely on the
    // session keeping the same document and level objects throughout.
    test::TempDir dir;
    std::string path = dir.file("m.ini");
    DocumentSession session;
    const MissionDocument& doc = session.document();
    const LevelState& level = session.level();
    // One entry for each linesChanged signal: the line it starts at, the lines removed there and
    // the lines added.
    std::vector<Splice> splices;

    void SetUp() override {
        test::write_bytes(path, test::crlf({"[1]", "Town, 22, nyc.cmp, 0,", "100 1 1 1 1 0",
                                            "5 1 (10,20,4) PARKED 3 0", "6 1 (30,40,4) PARKED 4 0",
                                            "7 (128,128,4) PLAYER 0 256", "-1", "20 DONOWT 0 0 0 0 0", "-1"}));
        ASSERT_TRUE(session.read_file(path).ok());
        session.load_level("[1]");
        // Connected only after the level is loaded, so the splices start empty and hold just what
        // a test itself causes.
        QObject::connect(&session, &DocumentSession::linesChanged,
                         [this](int at, int removed, int added) { splices.emplace_back(at, removed, added); });
    }
    std::string saved() const { return serialize_mission(doc); }
};

TEST_F(SessionTest, AStepEndedWithoutCommitLeavesDocumentLevelAndHistoryAsTheyWere) {
    const std::string before = saved();
    const ObjectTables tables = level.object_tables;
    QSignalSpy remade(&session, &DocumentSession::levelChanged);
    // The lambda gives the step a scope of its own: its destructor, run on return, is what takes
    // the edits back. A failing ASSERT also returns only from the lambda.
    auto early_return = [this] {
        EditStep step(session, QStringLiteral("Insert Parked Car"));
        ASSERT_TRUE(insert_object(step.document(), step.level(), InsertKind::parked).inserted);
        replace_line(step.document(), 4, "changed");
        // no commit: the command gives up
    };
    early_return();
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(level.object_tables.lists(), tables.lists());
    // Two edits were given up, yet the views hear of it once, as a level made anew, and not as one
    // signal for each edit.
    EXPECT_EQ(remade.count(), 1);
    EXPECT_EQ(session.history()->count(), 0);
    EXPECT_FALSE(session.modified());
    EXPECT_FALSE(session.step_open());

    // Here the step ends while the exception unwinds the block, and the deletion must be undone on
    // that path too before the exception reaches the caller.
    EXPECT_THROW(
        {
            EditStep step(session, QStringLiteral("Delete Parked Car"));
            morvex::delete_object(step.document(), step.level(), ObjectKind::parked_car, 1);
            throw std::runtime_error("the command failed");
        },
        std::runtime_error);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(level.object_tables.lists(), tables.lists());
    EXPECT_EQ(session.history()->count(), 0);

    // The next command's step holds only its own change.
    ASSERT_EQ(session.move_object(ObjectKind::player, 1, 1, 2, MoveInput::drop), MoveResult::moved);
    session.undo();
    EXPECT_EQ(saved(), before);
}

TEST_F(SessionTest, ModifiedIsTheHistorysCleanStateAlone) {
    QSignalSpy modified(&session, &DocumentSession::modifiedChanged);
    EXPECT_FALSE(session.modified());
    ASSERT_EQ(session.move_object(ObjectKind::parked_car, 1, 11, 20, MoveInput::drop), MoveResult::moved);
    EXPECT_TRUE(session.modified());
    session.undo();
    EXPECT_FALSE(session.modified());
    session.redo();
    // A save returns a failure or nothing, so false means it worked. It makes the current place in
    // the history the clean one, which is why the undo after it counts as a modification.
    EXPECT_FALSE(session.save(dir.file("copy.ini")));
    EXPECT_FALSE(session.modified());
    session.undo();
    EXPECT_TRUE(session.modified());
    // The flag flipped at each of the move, the undo, the redo, the save and the second undo:
    // true, false, true, false, true.
    EXPECT_EQ(modified.count(), 5);
    // A move onto the block the line already holds changes nothing and makes no step.
    session.redo();
    const int steps = session.history()->count();
    // The result is still "moved", so a caller cannot tell from it that a step was made; only the
    // history's count shows that.
    EXPECT_EQ(session.move_object(ObjectKind::parked_car, 1, 11, 20, MoveInput::drop), MoveResult::moved);
    EXPECT_EQ(session.history()->count(), steps);
    EXPECT_FALSE(session.modified());
    // New is modified until saved, Close is not.
    session.start_new({"[1]", "-1", "-1"});
    EXPECT_TRUE(session.modified());
    session.close();
    EXPECT_FALSE(session.modified());
}

TEST_F(SessionTest, ViewsHearWhichLinesAndWhichObjectsChanged) {
    QSignalSpy moved(&session, &DocumentSession::objectMoved);
    QSignalSpy added(&session, &DocumentSession::objectAdded);
    QSignalSpy removed(&session, &DocumentSession::objectRemoved);

    ASSERT_EQ(session.move_object(ObjectKind::parked_car, 2, 1, 1, MoveInput::drop), MoveResult::moved);
    EXPECT_EQ(splices, (std::vector<Splice>{{5, 1, 1}}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].value<ObjectKind>(), ObjectKind::parked_car);
    EXPECT_EQ(moved[0][1].toInt(), 2);

    // A powerup: its line below the highest number (the settings line's 100),
    // its statement below the marker, which the first line moved to line 8.
    splices.clear();
    ASSERT_TRUE(session.insert(InsertKind::powerup).inserted);
    EXPECT_EQ(splices, (std::vector<Splice>{{4, 0, 1}, {9, 0, 1}}));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].value<ObjectKind>(), ObjectKind::powerup);

    // Undo tells the inverse changes, last first, and the object it took away.
    splices.clear();
    session.undo();
    EXPECT_EQ(splices, (std::vector<Splice>{{9, 1, 0}, {4, 1, 0}}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<ObjectKind>(), ObjectKind::powerup);
    EXPECT_EQ(removed[0][1].toInt(), 1);

    splices.clear();
    removed.clear();
    session.delete_object(ObjectKind::parked_car, 1);
    EXPECT_EQ(splices, (std::vector<Splice>{{4, 1, 0}}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(level.object_tables.count(ObjectKind::parked_car), 1);

    // Undo puts the car back at its index, before the other car, and tells
    // it; Redo takes it out again. No table is read anew.
    const ObjectTables deleted = level.object_tables;
    added.clear();
    removed.clear();
    QSignalSpy remade(&session, &DocumentSession::levelChanged);
    session.undo();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].value<ObjectKind>(), ObjectKind::parked_car);
    EXPECT_EQ(added[0][1].toInt(), 1);
    EXPECT_EQ(level.object_tables.of(ObjectKind::parked_car), (std::vector<int>{4, 5}));
    session.redo();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_TRUE(level.object_tables == deleted);
    EXPECT_EQ(remade.count(), 0);
}

TEST_F(SessionTest, ArrowMovesOfOneRunMergeAndADropOrAnEndedRunDoesNot) {
    for (long long x : {11, 12, 13})
        ASSERT_EQ(session.move_object(ObjectKind::parked_car, 1, x, 20, MoveInput::key), MoveResult::moved);
    // Three arrow moves in one run, to 11, 12 and 13, share a single step.
    EXPECT_EQ(session.history()->count(), 1);
    session.end_key_run();
    ASSERT_EQ(session.move_object(ObjectKind::parked_car, 1, 14, 20, MoveInput::key), MoveResult::moved);
    ASSERT_EQ(session.move_object(ObjectKind::parked_car, 1, 15, 20, MoveInput::drop), MoveResult::moved);
    // The merged run, the arrow move after the run was ended, and the drop make one step each.
    // Three undos therefore reach the starting X of 10, the last of them taking back all three
    // merged moves at once.
    EXPECT_EQ(session.history()->count(), 3);
    session.undo();
    session.undo();
    session.undo();
    EXPECT_EQ(doc.line(4), "5 1 (10,20,4) PARKED 3 0");
}

TEST_F(SessionTest, StepsDoNotNestAndUndoWaitsForAnOpenStep) {
    EditStep step(session, QStringLiteral("Kill Frenzy"));
    // The second step is refused in its constructor, and the first stays open and usable, as the
    // edit and commit after it show.
    EXPECT_THROW(EditStep(session, QStringLiteral("Insert Player")), std::logic_error);
    replace_line(step.document(), 4, "5 1 (99,20,4) PARKED 3 0");
    // Commit closes the step although its object is still in scope, so the undo below has a
    // finished step to take back.
    ASSERT_TRUE(step.commit());
    EXPECT_FALSE(session.step_open());
    session.undo();
    EXPECT_EQ(doc.line(4), "5 1 (10,20,4) PARKED 3 0");
}

TEST_F(SessionTest, AMoveOfALineWithoutCoordinatesIsRefusedAndChangesNothing) {
    {
        // The inner block ends the step before the text is noted. This setup is itself one history
        // entry, so the count of 1 at the end means that neither refused move added another.
        EditStep step(session, QStringLiteral("set up"));
        replace_line(step.document(), 6, "7 PLAYER 0 256");
        step.commit();
    }
    const std::string before = saved();
    // The two refusals are told apart: player 1 exists but its line has no co-ordinates, while
    // there is no player 2 at all.
    EXPECT_EQ(session.move_object(ObjectKind::player, 1, 1, 1, MoveInput::drop), MoveResult::no_coordinates);
    EXPECT_EQ(session.move_object(ObjectKind::player, 2, 1, 1, MoveInput::drop), MoveResult::no_such_object);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(session.history()->count(), 1);
}

} // namespace
} // namespace morvex
