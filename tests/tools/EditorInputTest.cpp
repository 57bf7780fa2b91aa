#include "HostTestSupport.h"
#include "VirtualScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

// The built VST3's window driven as a user drives it: real pointer clicks and key presses sent to
// the X server (XTest), landing in the plug-in's own window through the host. The editor draws a
// 700 x 440 framebuffer, here shown at 2x, so framebuffer pixel (x, y) lies at the window's
// top-left corner plus (2x, 2y).
namespace
{
// Plays the plug-in on its own thread with no MIDI of its own and keeps the loudest sample since
// the last reset, so the test hears only what the window plays.
class ListeningAudio
{
public:
    explicit ListeningAudio (juce::AudioPluginInstance& p) : plugin (p)
    {
        worker = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                midi.clear();
                plugin.processBlock (buffer, midi);
                const float peak = buffer.getMagnitude (0, buffer.getNumSamples());
                float loudest = loudestSinceReset.load();
                while (peak > loudest && ! loudestSinceReset.compare_exchange_weak (loudest, peak)) {}
                std::this_thread::sleep_for (std::chrono::milliseconds (4));
            }
        });
    }

    ~ListeningAudio()
    {
        running = false;
        worker.join();
    }

    float takeLoudest() { return loudestSinceReset.exchange (0.0f); }

private:
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<float> loudestSinceReset { 0.0f };
    std::thread worker;
};

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A user at the X server: moves the pointer, clicks and types into the window under the pointer.
class FakeUser
{
public:
    FakeUser() : display (XOpenDisplay (nullptr)) {}
    ~FakeUser()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool canAct() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    void moveTo (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        settle();
    }

    void pressButton (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        settle();
    }

    void click (juce::Point<int> screen)
    {
        moveTo (screen);
        pressButton (true);
        pressButton (false);
    }

    void type (KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        settle();
    }

    void typeText (const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            type (XStringToKeysym (juce::String::charToString ((juce::juce_wchar) *c).toRawUTF8()));
    }

private:
    void settle()
    {
        XFlush (display);
        runMessages (60);
    }

    Display* display;
};
} // namespace

TEST (EditorInput, BrowserSearchLoadsAPresetAndTheKeyboardPlaysANote)
{
    if (! openVirtualScreen())
        GTEST_SKIP() << "needs an X display; the test command runs the tests under xvfb-run";
    FakeUser user;
    if (! user.canAct())
        GTEST_SKIP() << "needs the X server's XTest extension";

    ScratchDirectory settings;
    setenv ("XDG_CONFIG_HOME", settings.path().getFullPathName().toRawUTF8(), 1);

    auto plugin = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->instance();
    instance.prepareToPlay (48000.0, 256);
    const int kalimba = plugin->findProgram ("Kalimba");
    const int init = plugin->findProgram ("Init");
    ASSERT_GE (kalimba, 0);
    ASSERT_GE (init, 0);

    {
        ListeningAudio audio (instance);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessages (400);
        ASSERT_EQ (editor->getWidth(), 1400) << "the test's coordinates assume the 2x window";

        const auto origin = editor->getScreenPosition();
        const auto at = [origin] (int x, int y) { return origin + juce::Point<int> (2 * x + 1, 2 * y + 1); };

        // The preset name opens the browser; typed words search, Return loads the first match.
        user.click (at (443, 11));
        user.typeText ("kalimba");
        user.type (XK_Return);
        runMessages (200);
        EXPECT_EQ (instance.getCurrentProgram(), kalimba) << "the host sees the program the browser loaded";

        // Escape clears the search; new words find Init, a short dry sound for the listening below.
        user.type (XK_Escape);
        user.typeText ("init");
        user.type (XK_Return);
        runMessages (200);
        EXPECT_EQ (instance.getCurrentProgram(), init);

        // Escape clears the search, a second Escape closes the browser: only then does a press on
        // the keyboard below it play (while open, a press outside it closes it instead).
        user.type (XK_Escape);
        user.type (XK_Escape);
        runMessages (300);
        audio.takeLoudest();
        runMessages (300);
        EXPECT_LT (audio.takeLoudest(), 1.0e-4f) << "silent before the key is pressed";

        user.moveTo (at (350, 434));
        user.pressButton (true);
        runMessages (400);
        const float whileHeld = audio.takeLoudest();
        user.pressButton (false);
        runMessages (1200);
        audio.takeLoudest();
        runMessages (400);
        const float afterRelease = audio.takeLoudest();

        EXPECT_GT (whileHeld, 0.01f) << "the on-screen key sounds while held";
        EXPECT_LT (afterRelease, 1.0e-4f) << "and falls silent after release";
        editor.reset();
    }
    instance.releaseResources();
    unsetenv ("XDG_CONFIG_HOME");
}
