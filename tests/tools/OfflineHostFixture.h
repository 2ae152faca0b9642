#pragma once

#include "thudra3-host/OfflineHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>

/** A temporary folder for offline-host tests, with helpers that write small audio and state
    fixtures into it and run the host collecting its messages. Message thread (the test thread). */
class OfflineHostFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    /** A WAV file (32-bit float) of a 0.5 sine in every channel. */
    juce::File writeTone(int channels, int lengthSamples, double sampleRate = 48000.0,
                         const juce::String& name = "in.wav")
    {
        juce::AudioBuffer<float> buffer(channels, lengthSamples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < lengthSamples; ++i)
                buffer.setSample(ch, i, 0.5f * (float) std::sin(0.05 * i + ch));

        auto file = folder.getChildFile(name);
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, (unsigned int) channels, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer(buffer, 0, lengthSamples);
        return file;
    }

    juce::File writeBytes(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile(name);
        // replaceWithData deletes the file for no bytes.
        EXPECT_TRUE(bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                    : file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File writeText(const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    juce::File makeFifo(const juce::String& name)
    {
        auto file = folder.getChildFile(name);
        EXPECT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
        return file;
    }

    static bool isFifo(const juce::File& file)
    {
        struct stat info;
        return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    static juce::AudioBuffer<float> readWav(const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    static juce::MemoryBlock bytesOf(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        return bytes;
    }

    /** Options reading input and writing out.wav in the folder. */
    OfflineHost::Options optionsFor(const juce::File& input) const
    {
        OfflineHost::Options options;
        options.input = input;
        options.output = folder.getChildFile("out.wav");
        return options;
    }

    /** The host's answer and the messages it gave on the way. */
    struct Run
    {
        juce::Result result = juce::Result::ok();
        juce::StringArray notes, warnings;
    };

    static Run runHost(const OfflineHost::Options& options)
    {
        Run run;
        run.result = OfflineHost::run(options, {}, [&run](OfflineHost::MessageKind kind, const juce::String& text)
        { (kind == OfflineHost::MessageKind::warning ? run.warnings : run.notes).add(text); });
        return run;
    }

    /** Every entry of a folder, hidden ones included, with its kind and, for a file, a digest of
        its bytes and its permission bits: equal snapshots mean nothing was changed, added or left. */
    static std::map<juce::String, juce::String> snapshot(const juce::File& dir)
    {
        std::map<juce::String, juce::String> entries;
        for (const auto& entry : juce::RangedDirectoryIterator(dir, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();
            struct stat info;
            if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
                continue;
            const auto description = S_ISLNK(info.st_mode)    ? "link to " + file.getLinkedTarget().getFullPathName()
                                     : S_ISFIFO(info.st_mode) ? juce::String("fifo")
                                     : S_ISDIR(info.st_mode)  ? juce::String("folder")
                                                              : bytesOf(file).toBase64Encoding();
            entries[file.getFileName()] = description + " mode " + juce::String((int) (info.st_mode & 07777));
        }
        return entries;
    }

    juce::File folder = juce::File::createTempFile("offline-host");
};
