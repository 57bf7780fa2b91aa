#include "UiTestSupport.h"

#include "processor/EditorLink.h"
#include "ui/KeyboardW.h"
#include "ui/Palette.h"
#include "ui/Routing.h"
#include "ui/StoneLayout.h"
#include "ui/StonesW.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

using uitest::NoteCall;
using uitest::pixelAt;
using uitest::pointerAt;

namespace
{
NoteCall on (int note, float velocity) { return { note, velocity, true }; }
NoteCall off (int note) { return { note, 0.0f, false }; }

// Note calls match when note and direction agree and the velocities differ only by rounding.
::testing::AssertionResult sameNotes (const std::vector<NoteCall>& actual, const std::vector<NoteCall>& expected)
{
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].note == expected[i].note && actual[i].on == expected[i].on
               && std::abs (actual[i].velocity - expected[i].velocity) < 1.0e-5f;
    if (same)
        return ::testing::AssertionSuccess();

    std::ostringstream text;
    text << "played:";
    for (const auto& call : actual)
        text << " [" << call << "]";
    text << "\nexpected:";
    for (const auto& call : expected)
        text << " [" << call << "]";
    return ::testing::AssertionFailure() << text.str();
}

// The editor's keyboard: (4, 420, 692, 18). Its 50 white keys, 13 pixels apart, are centred:
// the first starts at (692 - 650) / 2 + 4.
const juce::Rectangle<int> keyboardArea { 4, 420, 692, 18 };
constexpr int keysLeft = 25;
constexpr int keysTop = 420;
constexpr int keysHeight = 18;
constexpr int blackHeight = 10; // 18 * 5 / 9

// White-key slot of each pitch class within its octave; -1 marks the black keys.
constexpr std::array<int, 12> whiteSlot { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };

bool isBlack (int note) { return whiteSlot[(size_t) (note % 12)] < 0; }

int whiteKeyX (int note) { return keysLeft + 13 * (7 * ((note - 24) / 12) + whiteSlot[(size_t) (note % 12)]); }

// A black key starts three pixels left of the white key above it.
int blackKeyX (int note) { return whiteKeyX (note + 1) - 3; }

// The velocity of a key entered at row y: 0.4 on the top row, rising across the keyboard's height.
float velocityAt (float y) { return 0.4f + 0.6f * (y - (float) keysTop) / (float) keysHeight; }

class KeyboardTest : public uitest::UiTest
{
protected:
    KeyboardTest() : keyboard (addWidget<ui::KeyboardW> (keyboardArea)) {}

    void press (float x, float y) { ui::pointerDown (ui, overlays, pointerAt (x, y)); }
    void dragTo (float x, float y) { ui::pointerDrag (ui, pointerAt (x, y)); }
    void releaseAt (float x, float y) { ui::pointerUp (ui, pointerAt (x, y)); }

    ui::KeyboardW& keyboard;
    ui::RoutingOverlays overlays;
};
} // namespace

// Keyboard: which key a click plays ---------------------------------------------------------------

TEST_F (KeyboardTest, ClickPlaysTheKeyUnderThePointerWithBlackKeysOnTop)
{
    struct Case
    {
        float x, y;
        int note; // -1: nothing plays
    };
    const Case cases[] = {
        { 25.0f, 432.0f, 24 },   // C1, first column
        { 36.0f, 432.0f, 24 },   // C1, last column below the black key
        { 37.0f, 432.0f, -1 },   // free column between C1 and D1
        { 38.0f, 432.0f, 26 },   // D1, first column
        { 34.0f, 425.0f, 24 },   // C1, left of C sharp 1
        { 35.0f, 420.0f, 25 },   // C sharp 1, top-left corner
        { 36.0f, 425.0f, 25 },   // the black key wins over C1
        { 37.0f, 425.0f, 25 },   // the black key covers the free column
        { 41.0f, 429.0f, 25 },   // C sharp 1, bottom-right corner
        { 37.0f, 430.0f, -1 },   // the free column just below the black key
        { 41.0f, 430.0f, 26 },   // D1 just below the black key
        { 42.0f, 425.0f, 26 },   // D1 right of the black key
        { 36.9f, 425.9f, 25 },   // coordinates are truncated
        { 63.0f, 422.0f, -1 },   // free column between E1 and F1: no black key there
        { 115.0f, 422.0f, -1 },  // free column between B1 and C2
        { 24.0f, 425.0f, -1 },   // left of the keys
        { 24.9f, 425.0f, -1 },
        { 662.0f, 420.0f, 108 }, // C8, first column
        { 673.0f, 437.9f, 108 }, // C8, last column and row
        { 674.0f, 425.0f, -1 },  // right of the keys: there is no C sharp 8
        { 695.0f, 425.0f, -1 },
        { 300.0f, 438.0f, -1 },  // below the keyboard
    };
    for (const auto& c : cases)
    {
        notes.clear();
        press (c.x, c.y);
        releaseAt (c.x, c.y);
        const auto expected = c.note < 0 ? std::vector<NoteCall> {}
                                         : std::vector<NoteCall> { on (c.note, velocityAt (c.y)), off (c.note) };
        EXPECT_TRUE (sameNotes (notes, expected)) << "at " << c.x << ", " << c.y;
    }
}

TEST_F (KeyboardTest, EveryKeyPlaysItsOwnNote)
{
    for (int note = 24; note <= 108; ++note)
    {
        notes.clear();
        const float x = (float) (isBlack (note) ? blackKeyX (note) + 3 : whiteKeyX (note) + 6);
        const float y = (float) (isBlack (note) ? keysTop + 5 : keysTop + 14);
        press (x, y);
        releaseAt (x, y);
        EXPECT_TRUE (sameNotes (notes, { on (note, velocityAt (y)), off (note) })) << "note " << note;
    }
}

TEST_F (KeyboardTest, LowerOnTheKeyPlaysLouder)
{
    struct Case
    {
        float y;
        float velocity;
    };
    const Case cases[] = {
        { 420.0f, 0.4f },                        // top row
        { 420.5f, 0.4f + 0.6f * 0.5f / 18.0f },  // the unrounded height counts
        { 429.0f, 0.4f + 0.6f * 9.0f / 18.0f },
        { 437.0f, 0.4f + 0.6f * 17.0f / 18.0f }, // about 0.967
        { 437.9f, 0.4f + 0.6f * 17.9f / 18.0f },
    };
    for (const auto& c : cases)
    {
        notes.clear();
        press (300.0f, c.y); // C4
        releaseAt (300.0f, c.y);
        EXPECT_TRUE (sameNotes (notes, { on (60, c.velocity), off (60) })) << "at y " << c.y;
    }
}

// Keyboard: dragging ---------------------------------------------------------------------------

TEST_F (KeyboardTest, DraggingAcrossKeysStopsEachNoteBeforeTheNextStarts)
{
    struct Drag
    {
        const char* name;
        std::vector<juce::Point<float>> path; // press at the first point, drag through the others
        std::vector<NoteCall> expected;       // before the release
        std::vector<NoteCall> onRelease;
    };
    const Drag drags[] = {
        { "C4 to D4 below the black keys",
          { { 300, 434 }, { 305, 434 }, { 309, 434 }, { 310, 434 }, { 311, 434 }, { 320, 434 } },
          { on (60, velocityAt (434)), off (60), on (62, velocityAt (434)) },
          { off (62) } },
        { "C4 to D4 across the upper rows passes over C sharp 4",
          { { 300, 424 }, { 307, 424 }, { 308, 424 }, { 314, 424 }, { 315, 424 } },
          { on (60, velocityAt (424)), off (60), on (61, velocityAt (424)), off (61), on (62, velocityAt (424)) },
          { off (62) } },
        { "from a black key down into the free column, onto D4 and back up onto the black key",
          { { 310, 422 }, { 310, 431 }, { 312, 431 }, { 312, 425 } },
          { on (61, velocityAt (422)), off (61), on (62, velocityAt (431)), off (62), on (61, velocityAt (425)) },
          { off (61) } },
        { "up and down within one key: the velocity is the entry point's",
          { { 300, 421 }, { 300, 428 }, { 300, 437 }, { 302, 430 } },
          { on (60, velocityAt (421)) },
          { off (60) } },
        { "one long move jumps straight to the far key",
          { { 300, 434 }, { 340, 434 } },
          { on (60, velocityAt (434)), off (60), on (65, velocityAt (434)) },
          { off (65) } },
    };
    for (const auto& d : drags)
    {
        notes.clear();
        press (d.path.front().x, d.path.front().y);
        for (size_t i = 1; i < d.path.size(); ++i)
            dragTo (d.path[i].x, d.path[i].y);
        EXPECT_TRUE (sameNotes (notes, d.expected)) << d.name;

        notes.clear();
        releaseAt (d.path.back().x, d.path.back().y);
        EXPECT_TRUE (sameNotes (notes, d.onRelease)) << d.name << ", release";
    }
}

TEST_F (KeyboardTest, LeavingTheKeysStopsTheNoteAndComingBackPlaysAgain)
{
    press (300.0f, 430.0f);
    dragTo (300.0f, 400.0f); // above the keyboard, outside the widget: the capture keeps it
    dragTo (300.0f, 380.0f);
    dragTo (300.0f, 435.0f);
    dragTo (-50.0f, 435.0f);
    releaseAt (-50.0f, 435.0f);

    EXPECT_TRUE (sameNotes (notes, { on (60, velocityAt (430)), off (60), on (60, velocityAt (435)), off (60) }));
}

TEST_F (KeyboardTest, ReleaseOffTheKeysSendsNothingMore)
{
    press (300.0f, 430.0f);
    dragTo (310.0f, 434.0f); // the free column after C4
    notes.clear();

    releaseAt (310.0f, 434.0f);
    EXPECT_TRUE (notes.empty());

    press (37.0f, 432.0f); // a press on a free column holds nothing to release
    releaseAt (37.0f, 432.0f);
    EXPECT_TRUE (notes.empty());
}

TEST_F (KeyboardTest, HelpValueNamesTheHeldKey)
{
    keyboard.helpTitle = "Keyboard";
    keyboard.helpText = "Click to play.";
    struct Case
    {
        float x, y;
        const char* name;
    };
    const Case cases[] = {
        { 300, 434, "C4" }, { 310, 422, "C#4" }, { 28, 430, "C1" }, { 665, 430, "C8" }, { 37, 432, "" },
    };
    for (const auto& c : cases)
    {
        ui::pointerMove (ui, overlays, pointerAt (c.x, c.y));
        press (c.x, c.y);
        ui::refreshHelp (ui);
        EXPECT_EQ (ui.helpValue, c.name) << "at " << c.x << ", " << c.y;
        EXPECT_EQ (ui.helpTitle, "Keyboard");
        EXPECT_EQ (ui.helpText, "Click to play.");

        releaseAt (c.x, c.y);
        ui::refreshHelp (ui);
        EXPECT_EQ (ui.helpValue, "");
    }
}

// Keyboard: lit keys ---------------------------------------------------------------------------

namespace
{
// A processor whose published note mask the test sets.
class NoteMaskProcessor : public ZindoAudioProcessor
{
public:
    uint32_t noteMaskWord (int word) const override { return mask[(size_t) word]; }

    void sound (int note) { mask[(size_t) (note / 32)] |= 1u << (note % 32); }

    std::array<uint32_t, EditorLink::numNoteMaskWords> mask {};
};

class KeyboardPaintTest : public ::testing::Test
{
protected:
    KeyboardPaintTest() : keyboard (uitest::addWidgetTo<ui::KeyboardW> (ui, keyboardArea)) {}

    void paint()
    {
        canvas.fillRect (0, 0, PixelCanvas::width, PixelCanvas::height, background);
        for (auto& widget : ui.widgets)
            widget->paint (ui, canvas);
    }

    uint32_t pixel (int x, int y) const { return pixelAt (canvas, x, y); }

    // The notes whose keys show the lit colours, every key's face checked against one of the two
    // colour sets (a key in neither set fails).
    std::set<int> litKeys()
    {
        std::set<int> lit;
        for (int note = 24; note <= 108; ++note)
        {
            if (isBlack (note))
            {
                const int bx = blackKeyX (note);
                const bool isLit = pixel (bx + 3, keysTop + 5) == pal::TealMid;
                EXPECT_EQ (pixel (bx + 3, keysTop + 5), isLit ? pal::TealMid : 0xFF2A2052) << note;
                EXPECT_EQ (pixel (bx + 3, keysTop), isLit ? pal::TealLight : 0xFF4A3F7A) << note;
                for (const auto border : { juce::Point<int> { bx - 1, keysTop + 5 }, { bx + 7, keysTop + 5 },
                                           { bx + 3, keysTop + blackHeight } })
                    EXPECT_EQ (pixel (border.x, border.y), 0xFF050309u) << note;
                if (isLit)
                    lit.insert (note);
            }
            else
            {
                // Columns 5..8 of a white key lie clear of the black keys on either side.
                const int kx = whiteKeyX (note);
                const bool isLit = pixel (kx + 6, keysTop + 2) == pal::Teal;
                EXPECT_EQ (pixel (kx + 6, keysTop + 2), isLit ? pal::Teal : 0xFFCFC8EA) << note;
                EXPECT_EQ (pixel (kx + 6, keysTop + 16), isLit ? pal::TealMid : 0xFFA8A0CC) << note;
                EXPECT_EQ (pixel (kx + 6, keysTop + 17), isLit ? pal::TealMid : 0xFFA8A0CC) << note;
                if (isLit)
                    lit.insert (note);
            }
        }
        return lit;
    }

    static constexpr uint32_t background = 0xFF010203;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    NoteMaskProcessor processor;
    ui::Ui ui { processor, processor };
    ui::KeyboardW& keyboard;
    ui::RoutingOverlays overlays;
    PixelCanvas canvas;
};
} // namespace

TEST_F (KeyboardPaintTest, SoundingNotesLightTheirKeys)
{
    paint();
    EXPECT_EQ (litKeys(), std::set<int> {});

    // 23 and 109 lie just outside the keyboard; 32 and 64 are the first bits of their words.
    for (const int note : { 23, 24, 32, 61, 64, 108, 109 })
        processor.sound (note);
    paint();
    EXPECT_EQ (litKeys(), (std::set<int> { 24, 32, 61, 64, 108 }));
}

TEST_F (KeyboardPaintTest, KeyHeldWithTheMouseIsLitBeforeTheEngineSoundsIt)
{
    ui::pointerDown (ui, overlays, pointerAt (300.0f, 434.0f));
    paint();
    EXPECT_EQ (litKeys(), std::set<int> { 60 });

    ui::pointerDrag (ui, pointerAt (310.0f, 422.0f));
    paint();
    EXPECT_EQ (litKeys(), std::set<int> { 61 });

    ui::pointerDrag (ui, pointerAt (310.0f, 434.0f)); // off the keys
    paint();
    EXPECT_EQ (litKeys(), std::set<int> {});

    ui::pointerDrag (ui, pointerAt (300.0f, 434.0f));
    ui::pointerUp (ui, pointerAt (300.0f, 434.0f));
    paint();
    EXPECT_EQ (litKeys(), std::set<int> {});
}

TEST_F (KeyboardPaintTest, OnlyKeysArePaintedAndEveryCCarriesItsOctave)
{
    processor.sound (60);
    paint();

    // The strips beside the keys and the free columns below the black keys keep what lay beneath.
    for (const auto spot : { juce::Point<int> { 4, 425 }, { 24, 437 }, { 674, 425 }, { 695, 437 }, { 37, 432 },
                             { 63, 425 }, { 310, 437 } })
        EXPECT_EQ (pixel (spot.x, spot.y), background) << spot.toString();

    // The label starts at column 2 of the key, 9 rows above its bottom; the top row of a "C"
    // glyph leaves its first column dark and lights the next three.
    constexpr uint32_t labelColour = 0xFF4A4070;
    for (int note = 24; note <= 108; ++note)
    {
        if (isBlack (note))
            continue;
        const int kx = whiteKeyX (note);
        const bool isC = note % 12 == 0;
        EXPECT_EQ (pixel (kx + 3, keysTop + keysHeight - 9) == labelColour, isC) << note;
        EXPECT_NE (pixel (kx + 2, keysTop + keysHeight - 9), labelColour) << note;
    }

    // The octave digit follows the C: "C4" on the lit middle C. The digit's top rows lie under the
    // black key beside it; its fifth row (1F) is a full bar and its fourth (12) leaves the second
    // column dark.
    const int digitLeft = whiteKeyX (60) + 2 + 5 + 1;
    const int digitTop = keysTop + keysHeight - 9;
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ (pixel (digitLeft + column, digitTop + 4), labelColour) << column;
    EXPECT_EQ (pixel (digitLeft + 1, digitTop + 3), pal::Teal);
}

// Stones -----------------------------------------------------------------------------------------

namespace
{
// The stones of the scene at (4, 4): stone k answers at x 15 + 26k ... 37 + 26k, y 104 ... 122.
constexpr std::array<int, 12> stoneNotes { 45, 48, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72 };
constexpr float stoneVelocity = 0.8f;

float stoneCentreX (int stone) { return (float) (26 + 26 * stone); }
constexpr float stoneCentreY = 113.0f;

class StonesTest : public uitest::UiTest
{
protected:
    StonesTest() : stones (addWidget<ui::StonesW> (juce::Point<int> { 4, 4 }))
    {
        overlays.stoneAt = ui::stoneUnderPointer;
    }

    void press (float x, float y) { ui::pointerDown (ui, overlays, pointerAt (x, y)); }
    void dragTo (float x, float y) { ui::pointerDrag (ui, pointerAt (x, y)); }
    void releaseAt (float x, float y) { ui::pointerUp (ui, pointerAt (x, y)); }

    ui::StonesW& stones;
    ui::RoutingOverlays overlays;
};
} // namespace

TEST_F (StonesTest, WidgetCoversTheRowOfStones)
{
    EXPECT_EQ ((juce::Rectangle<int> { stones.x, stones.y, stones.w, stones.h }), (juce::Rectangle<int> { 4, 104, 332, 20 }));
}

TEST_F (StonesTest, EachStonePlaysItsNoteAtFixedVelocity)
{
    for (int k = 0; k < 12; ++k)
    {
        notes.clear();
        press (stoneCentreX (k), stoneCentreY);
        releaseAt (stoneCentreX (k), stoneCentreY);
        const int note = stoneNotes[(size_t) k];
        EXPECT_TRUE (sameNotes (notes, { on (note, stoneVelocity), off (note) })) << "stone " << k;
    }
}

TEST_F (StonesTest, StonesAnswerOnlyInsideTheirAreas)
{
    struct Case
    {
        float x, y;
        int stone; // -1: nothing plays
    };
    const Case cases[] = {
        { 15.0f, 104.0f, 0 },   // top-left corner of stone 0's area
        { 37.0f, 122.0f, 0 },   // bottom-right corner
        { 37.9f, 122.9f, 0 },   // truncated
        { 38.0f, 110.0f, -1 },  // the three-column gap
        { 40.0f, 110.0f, -1 },
        { 41.0f, 110.0f, 1 },
        { 14.0f, 110.0f, -1 },  // left of the first stone, inside the widget
        { 4.0f, 104.0f, -1 },
        { 20.0f, 123.0f, -1 },  // the widget's last row
        { 301.0f, 104.0f, 11 },
        { 323.0f, 122.0f, 11 },
        { 324.0f, 110.0f, -1 }, // right of the last stone, inside the widget
        { 335.0f, 110.0f, -1 },
    };
    for (const auto& c : cases)
    {
        notes.clear();
        press (c.x, c.y);
        releaseAt (c.x, c.y);
        const auto expected = c.stone < 0 ? std::vector<NoteCall> {}
                                          : std::vector<NoteCall> { on (stoneNotes[(size_t) c.stone], stoneVelocity),
                                                                    off (stoneNotes[(size_t) c.stone]) };
        EXPECT_TRUE (sameNotes (notes, expected)) << "at " << c.x << ", " << c.y;
    }
}

TEST_F (StonesTest, DraggingMovesFromStoneToStone)
{
    press (stoneCentreX (6), stoneCentreY);
    dragTo (stoneCentreX (6) + 5, stoneCentreY + 4); // within stone 6
    dragTo (stoneCentreX (7), stoneCentreY);
    EXPECT_TRUE (sameNotes (notes, { on (60, stoneVelocity), off (60), on (62, stoneVelocity) }));

    notes.clear();
    releaseAt (stoneCentreX (7), stoneCentreY);
    EXPECT_TRUE (sameNotes (notes, { off (62) }));
}

TEST_F (StonesTest, DraggingIntoAGapOrOffTheWidgetStopsTheNote)
{
    press (stoneCentreX (2), stoneCentreY);
    dragTo (90.0f, stoneCentreY);  // the gap between stones 2 and 3
    dragTo (91.0f, 60.0f);         // above the widget: the capture keeps it
    dragTo (stoneCentreX (3), stoneCentreY);
    dragTo (stoneCentreX (3), 123.0f); // the widget's last row
    releaseAt (stoneCentreX (3), 123.0f);

    EXPECT_TRUE (sameNotes (notes, { on (50, stoneVelocity), off (50), on (52, stoneVelocity), off (52) }));
}

TEST_F (StonesTest, HoverFindsTheStoneOnlyOverTheStonesWidget)
{
    // A widget lying over stone 5 takes the pointer there.
    addRecorder ("cover", { 140, 104, 30, 20 });
    struct Case
    {
        float x, y;
        int stone;
    };
    const Case cases[] = {
        { stoneCentreX (4), stoneCentreY, 4 },
        { 38.0f, 110.0f, -1 }, // gap
        { stoneCentreX (5), stoneCentreY, -1 },
        { stoneCentreX (11), stoneCentreY, 11 },
        { stoneCentreX (3), 60.0f, -1 }, // above the widget
    };
    for (const auto& c : cases)
    {
        ui::pointerMove (ui, overlays, pointerAt (c.x, c.y));
        EXPECT_EQ (ui.hoverStone, c.stone) << "at " << c.x << ", " << c.y;
    }
}

// Stone geometry shared with the stage visual ------------------------------------------------------

TEST (StoneLayout, NotesAndPicturesOfTheStones)
{
    for (int k = 0; k < ui::numStones; ++k)
    {
        EXPECT_EQ (ui::stoneNote (k), stoneNotes[(size_t) k]);
        // Each picture lies inside the stone's pointer area, and the areas stay three columns apart.
        const auto body = ui::stoneBody (k);
        EXPECT_EQ (body, (juce::Rectangle<int> { 14 + 26 * k, 104, 17, 11 })) << body.toString();
        EXPECT_TRUE (ui::stoneArea (k).contains (body)) << k;
        if (k > 0)
        {
            EXPECT_EQ (ui::stoneArea (k).getX() - ui::stoneArea (k - 1).getRight(), 3) << k;
        }
    }
    EXPECT_EQ (ui::stoneNote (-1), 45);
    EXPECT_EQ (ui::stoneNote (12), 72);
}

TEST (StoneLayout, NearestStoneTakesTheLowerOnATie)
{
    struct Case
    {
        int note, stone;
    };
    const Case cases[] = {
        { 61, 6 },  // 60 is one away, 62 one away: the lower wins
        { 46, 0 },  // 45 is one away, 48 two
        { 47, 1 },  // 48 is one away
        { 51, 2 },  // 50 and 52 tie
        { 53, 3 },
        { 0, 0 },   // far below
        { 127, 11 }, // far above
        { 64, 8 },  // exactly a stone's note
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::nearestStone (c.note), c.stone) << "note " << c.note;
}
