#pragma once

#include "ui/toolkit/services/UiServices.h"

#include <deque>
#include <functional>
#include <vector>

namespace testing_support
{
/** The editor's platform services for tests: nothing is shown or started. Every request is
    recorded with its callback; the test answers the oldest pending request of a kind when it
    chooses (so an answer arrives later, as from a real dialog), and runs deferred calls itself.
    Message thread only. */
class ScriptedUiServices : public plvq::UiServices
{
public:
    template <typename Callback, typename Request = int>
    struct Pending
    {
        Request request;
        Callback done;
    };

    struct Message
    {
        juce::String title;
        juce::String message;
        bool warning = false;
    };

    struct Deferred
    {
        int milliseconds;
        juce::Component::SafePointer<juce::Component> guard;
        std::function<void()> fn;
    };

    void showTextInput(const TextInputRequest& request, TextInputCallback done) override
    {
        textInputs.push_back({ request, std::move(done) });
    }

    void showOkCancel(const juce::String& title, const juce::String& message, std::function<void(bool)> done) override
    {
        questions.push_back({ { title, message }, std::move(done) });
    }

    void showMessage(const juce::String& title, const juce::String& message, std::function<void()> done) override
    {
        messages.push_back({ { title, message }, std::move(done) });
    }

    void showWarning(const juce::String& title, const juce::String& message, std::function<void()> done) override
    {
        messages.push_back({ { title, message, true }, std::move(done) });
    }

    void chooseFilesToOpen(const FileRequest& request, FilesCallback done) override
    {
        openChoosers.push_back({ request, std::move(done) });
    }

    void chooseFileToSave(const FileRequest& request, FileCallback done) override
    {
        saveChoosers.push_back({ request, std::move(done) });
    }

    void chooseFolder(const FileRequest& request, FileCallback done) override
    {
        folderChoosers.push_back({ request, std::move(done) });
    }

    bool openWithDefaultApp(const juce::String& pathOrUrl) override
    {
        opened.add(pathOrUrl);
        return openSucceeds;
    }

    void revealInFileBrowser(const juce::Array<juce::File>& files) override { revealed.addArray(files); }

    juce::File picturesFolder() override
    {
        const auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Pictures");
        folder.createDirectory();
        return folder;
    }

    bool isHostInForeground() override { return hostInForeground; }

    void callAfter(int milliseconds, juce::Component& guard, std::function<void()> fn) override
    {
        deferred.push_back({ milliseconds, &guard, std::move(fn) });
    }

    //==============================================================================
    // Answers: each takes the oldest pending request of its kind; false when there is none.

    bool answerTextInput(bool cancelled, const juce::String& text1 = {}, const juce::String& text2 = {})
    {
        return answer(textInputs, [&](auto& p)
        {
            TextInputResult result { cancelled, cancelled ? p.request.text1 : text1,
                                     cancelled ? p.request.text2 : text2 };
            p.done(result);
        });
    }

    bool answerOkCancel(bool ok)
    {
        return answer(questions, [&](auto& p) { p.done(ok); });
    }

    bool closeMessage()
    {
        return answer(messages, [](auto& p)
        {
            if (p.done)
                p.done();
        });
    }

    bool answerFilesToOpen(const juce::Array<juce::File>& files)
    {
        return answer(openChoosers, [&](auto& p) { p.done(files); });
    }

    bool answerFileToSave(const juce::File& file)
    {
        return answer(saveChoosers, [&](auto& p) { p.done(file); });
    }

    bool answerFolder(const juce::File& folder)
    {
        return answer(folderChoosers, [&](auto& p) { p.done(folder); });
    }

    /** Runs every deferred call made so far whose guard still exists, in order, whatever its
        delay; calls made while running wait for the next round. Returns how many ran. */
    int runDeferred()
    {
        auto round = std::move(deferred);
        deferred.clear();
        int ran = 0;
        for (auto& call : round)
            if (call.guard != nullptr && call.fn)
            {
                call.fn();
                ++ran;
            }
        return ran;
    }

    //==============================================================================
    std::deque<Pending<TextInputCallback, TextInputRequest>> textInputs;
    std::deque<Pending<std::function<void(bool)>, Message>> questions;
    std::deque<Pending<std::function<void()>, Message>> messages;
    std::deque<Pending<FilesCallback, FileRequest>> openChoosers;
    std::deque<Pending<FileCallback, FileRequest>> saveChoosers;
    std::deque<Pending<FileCallback, FileRequest>> folderChoosers;
    std::vector<Deferred> deferred;
    juce::StringArray opened;
    juce::Array<juce::File> revealed;
    bool openSucceeds = true;
    bool hostInForeground = true;

private:
    /** Takes the oldest entry off the queue before answering, so the answer may ask again. */
    template <typename Queue, typename Fn>
    static bool answer(Queue& queue, Fn&& fn)
    {
        if (queue.empty())
            return false;
        auto pending = std::move(queue.front());
        queue.pop_front();
        fn(pending);
        return true;
    }
};
} // namespace testing_support
