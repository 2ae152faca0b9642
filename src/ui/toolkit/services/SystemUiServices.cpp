/*
 * Shows the program's dialogs and runs its desktop actions. Text input dialogs sit inside the
 * host, alert windows are fitted to it, and file choosers are JUCE's or the desktop's. Each open
 * dialog is owned in a list until it finishes; it is then removed with forget from a posted
 * message, never inside its own handler. Every callback holds a weak reference to this object, so
 * nothing runs on it after destruction. Paths and URLs are checked, then opened by DetachedProcess
 * without a shell.
 */
#include "ui/toolkit/services/SystemUiServices.h"

#include "ui/toolkit/services/DetachedProcess.h"
#include "ui/toolkit/services/EscapeClosesWindow.h"
#include "ui/toolkit/services/FittedAlertWindow.h"

#include <algorithm>

namespace plvq
{
SystemUiServices::SystemUiServices(juce::Component& dialogHost) : host(dialogHost)
{
}

SystemUiServices::~SystemUiServices()
{
    // Nothing that finishes from here on may reach a callback.
    masterReference.clear();
    // Open choosers and windows close with their objects; dialogs leave the host with theirs.
    choosers.clear();
    alerts.clear();
    dialogs.clear();
}

void SystemUiServices::showTextInput(const TextInputRequest& request, TextInputCallback done)
{
    auto dialog = std::make_unique<TextInputDialog>(request, std::move(done));
    juce::WeakReference<SystemUiServices> self(this);
    dialog->onFinished = [self](TextInputDialog& finished)
    {
        // Deleted later: this runs inside the dialog's own button or key handling.
        auto* which = &finished;
        juce::MessageManager::callAsync([self, which]
        {
            if (self != nullptr)
                forget(self->dialogs, which);
        });
    };

    host.addAndMakeVisible(*dialog);
    dialog->setCentrePosition(host.getLocalBounds().getCentre());
    // The dialog joins dialogs only after it is on screen and modal; its first field takes the
    // keyboard focus.
    dialog->enterModalState(true);
    dialog->getField(0).grabKeyboardFocus();
    dialogs.push_back(std::move(dialog));
}

void SystemUiServices::showOkCancel(const juce::String& title, const juce::String& message,
                                    std::function<void(bool ok)> done)
{
    // showAlert calls done without testing it, so each wrapper here passes a lambda that checks
    // for an empty function itself.
    showAlert(juce::MessageBoxIconType::QuestionIcon, title, message, true,
              [done](bool ok)
              {
                  if (done)
                      done(ok);
              });
}

void SystemUiServices::showMessage(const juce::String& title, const juce::String& message, std::function<void()> done)
{
    showAlert(juce::MessageBoxIconType::InfoIcon, title, message, false,
              [done](bool)
              {
                  if (done)
                      done();
              });
}

void SystemUiServices::showWarning(const juce::String& title, const juce::String& message, std::function<void()> done)
{
    showAlert(juce::MessageBoxIconType::WarningIcon, title, message, false,
              [done](bool)
              {
                  if (done)
                      done();
              });
}

void SystemUiServices::showAlert(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                 bool withCancel, std::function<void(bool ok)> done)
{
    auto alert = std::make_unique<FittedAlertWindow>(title, message, icon, host);
    // OK returns 1 and Cancel returns 0, so Escape on a question reports false.
    alert->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    if (withCancel)
        alert->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // This runs after the buttons are added, because fitToOwner finds and moves the text buttons
    // already present.
    alert->fitToOwner();
    auto* raw = alert.get();
    // The list owns the window, and enterModalState below is told not to delete it when dismissed.
    // It lives until the posted forget runs, after done has returned.
    alerts.push_back(std::move(alert));

    juce::WeakReference<SystemUiServices> self(this);
    raw->enterModalState(true, juce::ModalCallbackFunction::create([self, raw, done](int result)
    {
        if (self == nullptr)
            return;
        // Deleted later: this runs inside the window's own button handling.
        juce::MessageManager::callAsync([self, raw]
        {
            if (self != nullptr)
                forget(self->alerts, raw);
        });
        done(result == 1);
    }), false);
}

void SystemUiServices::launchChooser(const FileRequest& request, int flags,
                                     std::function<void(const juce::FileChooser&)> done)
{
    // The desktop's own dialogs (zenity, kdialog) ignore a preview, so a preview takes JUCE's.
    const bool native = request.preview == nullptr;
    auto chooser = std::make_unique<juce::FileChooser>(request.title, request.initialLocation, request.patterns, native);
    auto* raw = chooser.get();
    // The entry keeps the request's preview together with the chooser for as long as the chooser
    // is open.
    choosers.push_back({ request.preview, std::move(chooser), nullptr });

    juce::WeakReference<SystemUiServices> self(this);
    raw->launchAsync(flags, [self, raw, done](const juce::FileChooser& finished)
    {
        if (self == nullptr)
            return;
        if (done)
            done(finished);
        // Deleted later: this runs inside the chooser's own callback.
        juce::MessageManager::callAsync([self, raw]
        {
            if (self != nullptr)
                forget(self->choosers, raw);
        });
    }, request.preview.get());

    // JUCE's own dialog (wanted for a preview, or the desktop's missing) is modal from its launch.
    if (! native || ! juce::FileChooser::isPlatformDialogAvailable())
    {
        // Right after launchAsync, JUCE's dialog is the top modal component. An EscapeClosesWindow
        // is attached to it so Escape works even when a text box holds the focus.
        auto* top = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(top))
            for (auto& open : choosers)
                if (open.get() == raw)
                    open.escape = std::make_unique<EscapeClosesWindow>(*dialog);
    }
}

void SystemUiServices::chooseFilesToOpen(const FileRequest& request, FilesCallback done)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // Only with multipleFiles can the user pick several files; a cancelled chooser gives an empty
    // array.
    const int several = request.multipleFiles ? Flags::canSelectMultipleItems : 0;
    launchChooser(request, Flags::openMode | Flags::canSelectFiles | several,
                  [done](const juce::FileChooser& chooser)
                  {
                      if (done)
                          done(chooser.getResults());
                  });
}

void SystemUiServices::chooseFileToSave(const FileRequest& request, FileCallback done)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // The overwrite warning is asked for here; a cancelled save gives an empty File.
    launchChooser(request, Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting,
                  [done](const juce::FileChooser& chooser)
                  {
                      if (done)
                          done(chooser.getResult());
                  });
}

void SystemUiServices::chooseFolder(const FileRequest& request, FileCallback done)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    launchChooser(request, Flags::openMode | Flags::canSelectDirectories,
                  [done](const juce::FileChooser& chooser)
                  {
                      if (done)
                          done(chooser.getResult());
                  });
}

bool SystemUiServices::isAcceptableTarget(const juce::String& target)
{
    // A leading "-" is rejected so the launched program cannot read the target as an option.
    // Control characters are rejected as well.
    if (target.isEmpty() || target.startsWithChar('-'))
        return false;
    for (const auto c : target)
        if (c < 0x20 || c == 0x7f)
            return false;
    if (juce::File::isAbsolutePath(target))
        return true;

    const auto scheme = target.upToFirstOccurrenceOf(":", false, false).toLowerCase();
    if (! target.containsChar(':'))
        return false;
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "mailto";
}

bool SystemUiServices::openWithDefaultApp(const juce::String& pathOrUrl)
{
    if (! isAcceptableTarget(pathOrUrl))
        return false;
    // The opener and the target go as two separate arguments, so spaces or quotes in the target
    // reach the opener unchanged.
    return DetachedProcess::launch({ opener, pathOrUrl });
}

juce::Array<juce::File> SystemUiServices::foldersToReveal(const juce::Array<juce::File>& files)
{
    juce::Array<juce::File> folders;
    for (const auto& file : files)
    {
        if (file == juce::File())
            continue;
        // A folder reveals itself and a file its parent. For /a/b.txt and /a/c.txt only /a is
        // opened once.
        folders.addIfNotAlreadyThere(file.isDirectory() ? file : file.getParentDirectory());
    }
    return folders;
}

void SystemUiServices::revealInFileBrowser(const juce::Array<juce::File>& files)
{
    for (const auto& folder : foldersToReveal(files))
        openWithDefaultApp(folder.getFullPathName());
}

juce::File SystemUiServices::picturesFolder()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userPicturesDirectory);
    // createDirectory also succeeds when the folder exists already; an empty File means there is
    // no usable folder.
    if (folder == juce::File() || ! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};
    return folder;
}

bool SystemUiServices::isHostInForeground()
{
    return juce::Process::isForegroundProcess();
}

void SystemUiServices::callAfter(int milliseconds, juce::Component& guard, std::function<void()> fn)
{
    juce::Component::SafePointer<juce::Component> target(&guard);
    auto run = [target, fn]
    {
        // A guard deleted before the delay ends skips fn. With a delay of 0 or less, the call is
        // posted to the message queue instead of a timer.
        if (target != nullptr && fn)
            fn();
    };
    if (milliseconds <= 0)
        juce::MessageManager::callAsync(std::move(run));
    else
        juce::Timer::callAfterDelay(milliseconds, std::move(run));
}
} // namespace plvq
