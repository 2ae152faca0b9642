#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plvq
{
/** The editor's one seam to the platform: every dialog, file chooser, shell call and deferred
    call goes through it, so that a test can put a scripted implementation in its place.

    Nothing here blocks (no modal loops): a result arrives later in a callback, on the message
    thread. A callback never runs after the services object is gone; whoever passes one still
    guards what it captures (a SafePointer), since the editor can close at any moment.

    Message thread only. */
class UiServices
{
public:
    /** A text-input dialog: a prompt and one field, or two fields with optional labels left of
        them (label1 empty: no labels). */
    struct TextInputRequest
    {
        juce::String title;
        juce::String prompt;
        juce::String label1;
        juce::String text1;
        juce::String label2;
        juce::String text2;
        bool twoFields = false;
    };

    /** cancelled is true when the user cancelled (Cancel or Escape); the texts are then the ones
        the dialog started with. */
    struct TextInputResult
    {
        bool cancelled = true;
        juce::String text1;
        juce::String text2;
    };

    /** A file chooser. patterns are wildcards separated by ";" ("*.wav;*.aiff"), empty for all
        files. preview, when given, is shown beside the list while the chooser is open; the
        services keep it until the chooser itself is gone (the chooser holds a plain pointer to
        it), and let it go after the chooser when the services go first. multipleFiles: whether
        chooseFilesToOpen lets the user pick more than one file. */
    struct FileRequest
    {
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;
        std::shared_ptr<juce::FilePreviewComponent> preview;
        bool multipleFiles = true;
    };

    using TextInputCallback = std::function<void(const TextInputResult&)>;
    using FilesCallback = std::function<void(const juce::Array<juce::File>& chosen)>;
    using FileCallback = std::function<void(const juce::File& chosen)>;

    virtual ~UiServices() = default;

    /** A dialog inside the editor: OK or Return accept, Cancel or Escape cancel. */
    virtual void showTextInput(const TextInputRequest& request, TextInputCallback done) = 0;
    /** A question with OK and Cancel; done receives true for OK. */
    virtual void showOkCancel(const juce::String& title, const juce::String& message,
                              std::function<void(bool ok)> done) = 0;
    /** A message with an OK button; done (may be empty) runs when it is closed. */
    virtual void showMessage(const juce::String& title, const juce::String& message,
                             std::function<void()> done = {}) = 0;
    /** The same with a warning sign, for something the user has to put right; a plain message
        unless overridden. */
    virtual void showWarning(const juce::String& title, const juce::String& message, std::function<void()> done = {})
    {
        showMessage(title, message, std::move(done));
    }

    /** The message for a file the program cannot read (a sample, a preset). */
    void showFileCannotBeLoaded() { showMessage("File cannot be loaded.", "Thudra3 cannot read this file."); }

    /** Existing files (one unless the request allows several); an empty list when cancelled. */
    virtual void chooseFilesToOpen(const FileRequest& request, FilesCallback done) = 0;
    /** One file to write; an empty file (no path) when cancelled. */
    virtual void chooseFileToSave(const FileRequest& request, FileCallback done) = 0;
    /** One folder; an empty file (no path) when cancelled. */
    virtual void chooseFolder(const FileRequest& request, FileCallback done) = 0;

    /** Opens an absolute path or a web or mail address with the desktop's default application;
        the target is never executed. False when the target is refused or nothing was started. */
    virtual bool openWithDefaultApp(const juce::String& pathOrUrl) = 0;
    /** Shows the folders holding the files (a folder stands for itself) in the file browser,
        each folder once however many of its files are given. */
    virtual void revealInFileBrowser(const juce::Array<juce::File>& files) = 0;

    /** The user's Pictures folder, created when missing; an empty file when it cannot be. */
    virtual juce::File picturesFolder() = 0;
    /** Whether the host's window is in front. On Linux this is false until a window of the
        process has had the keyboard focus once, so a popup that closes when the host goes to the
        back closes only on a change from true to false that it has seen itself. */
    virtual bool isHostInForeground() = 0;

    /** Runs fn after milliseconds (0: as soon as the message loop is free), unless guard has
        been deleted by then. */
    virtual void callAfter(int milliseconds, juce::Component& guard, std::function<void()> fn) = 0;
};
} // namespace plvq
