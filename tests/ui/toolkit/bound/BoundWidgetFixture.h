#pragma once

#include "frame/LibraryKeys.h"
#include "support/MessageLoop.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"

namespace testing_support
{
/** A node under a root of its own, the processor's undo manager, and the checks every binding
    test makes: whether anything undoable was recorded. */
class BoundWidgetTest : public ProcessorTest
{
protected:
    BoundWidgetTest()
    {
        root.appendChild(node, nullptr);
        undoManager().clearUndoHistory();
    }

    /** True when an undoable action was recorded since the history was cleared. */
    bool anythingToUndo() const { return undoManager().canUndo(); }

    juce::ValueTree root { "root" };
    juce::ValueTree node { "node" };
};
} // namespace testing_support
