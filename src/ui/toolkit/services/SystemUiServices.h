#pragma once

#include "ui/toolkit/services/EscapeClosesWindow.h"
#include "ui/toolkit/services/TextInputDialog.h"
#include "ui/toolkit/services/UiServices.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace plvq
{
/** The platform services of a running editor: JUCE's dialogs and file choosers, the desktop's
    opener (xdg-open) started without a shell, JUCE's timers for deferred calls.

    Text-input dialogs are placed inside the host component (the editor); alert windows (sized to
    fit inside the host) and file choosers are windows of their own, and JUCE's own chooser closes
    on Escape wherever its keyboard focus is. What is open when the services go (the editor
    closes) is closed with them, and its callback never runs.

    Message thread only. */
class SystemUiServices : public UiServices
{
public:
    /** host: the component the text-input dialogs are put into; must outlive the services. */
    explicit SystemUiServices(juce::Component& host);
    ~SystemUiServices() override;

    void showTextInput(const TextInputRequest& request, TextInputCallback done) override;
    void showOkCancel(const juce::String& title, const juce::String& message,
                      std::function<void(bool ok)> done) override;
    void showMessage(const juce::String& title, const juce::String& message, std::function<void()> done) override;
    void showWarning(const juce::String& title, const juce::String& message, std::function<void()> done) override;

    void chooseFilesToOpen(const FileRequest& request, FilesCallback done) override;
    void chooseFileToSave(const FileRequest& request, FileCallback done) override;
    void chooseFolder(const FileRequest& request, FileCallback done) override;

    bool openWithDefaultApp(const juce::String& pathOrUrl) override;
    void revealInFileBrowser(const juce::Array<juce::File>& files) override;

    juce::File picturesFolder() override;
    bool isHostInForeground() override;
    void callAfter(int milliseconds, juce::Component& guard, std::function<void()> fn) override;

    /** What the opener may be given: an absolute path, or an address with the scheme http,
        https, file or mailto. Anything else (a relative path, an option-like "-x", another
        scheme, control characters) is refused. */
    static bool isAcceptableTarget(const juce::String& pathOrUrl);

    /** The distinct folders holding the files, in first-seen order; a folder stands for itself. */
    static juce::Array<juce::File> foldersToReveal(const juce::Array<juce::File>& files);

    /** The desktop's opener, looked up in PATH. */
    static constexpr const char* opener = "xdg-open";

private:
    void launchChooser(const FileRequest& request, int flags,
                       std::function<void(const juce::FileChooser&)> done);
    void showAlert(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                   bool withCancel, std::function<void(bool ok)> done);

    /** Deletes the object that finished (never from inside its own callbacks). */
    template <typename Entry, typename Owned>
    static void forget(std::vector<Entry>& owned, Owned* finished)
    {
        owned.erase(std::remove_if(owned.begin(), owned.end(), [finished](const auto& o) { return o.get() == finished; }),
                    owned.end());
    }

    juce::Component& host;
    std::vector<std::unique_ptr<TextInputDialog>> dialogs;
    std::vector<std::unique_ptr<juce::AlertWindow>> alerts;
    /** An open chooser with the preview it shows: the preview is declared first, so it goes
        after the chooser that points at it; what closes JUCE's own dialog on Escape goes before
        the dialog. */
    struct OpenChooser
    {
        std::shared_ptr<juce::FilePreviewComponent> preview;
        std::unique_ptr<juce::FileChooser> chooser;
        std::unique_ptr<EscapeClosesWindow> escape;
        juce::FileChooser* get() const noexcept { return chooser.get(); }
    };
    std::vector<OpenChooser> choosers;

    JUCE_DECLARE_WEAK_REFERENCEABLE(SystemUiServices)
    JUCE_DECLARE_NON_COPYABLE(SystemUiServices)
};
} // namespace plvq
