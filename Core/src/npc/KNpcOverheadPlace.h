// Where what is drawn over the world is read: the names and life bars of
// the characters, the labels of what lies on the ground and the bubbles of
// what the characters say.  The scene's names pass notes them; at its end
// they are placed together, each where it would stand unless that is off
// the view, under one of the interface's windows, or over another one
// already placed: then it moves the least into free room near its owner.
// The same scene gives the same places whatever order the pass met them
// in, so nothing trades places from frame to frame.  The search for room
// has a budget per frame; what it does not reach stands where it stood the
// frame before, and the next frames go on from there (settling: each text
// keeps a place that is still free), so that a crowd that stays has every
// text placed within a few frames.  What a window would cut is not drawn;
// a ground label stays within two rows of its item, off every character's
// body.  Main thread only.
#pragma once

#include <cstdint>

class KNpc;
class iRepresentShell;

namespace overhead {

// A rectangle of the picture: x as drawn, y as the camera shows a point of
// the ground's y at a height z (half the ground's y, less 887/1024 of the
// height), without the camera's offset, which is the same for all.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline bool Meet(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
inline Box Moved(const Box& b, int dx, int dy) { return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}; }
int ScreenY(int y, int z);
// The height that lifts a point of the picture by at least px pixels.
int HeightOfPixels(int px);

// What a character's life bar and name block would take over its head at
// height `head` (an empty box, left not before right, when they draw
// nothing).
Box MeasureLines(KNpc& npc, int x, int y, int head, int selected);
// The room a bubble takes with its frame and tail, its box's bottom at
// height z, and the bubble itself (a bubble under its speaker has no tail).
Box BubbleRoom(const KNpc& npc, int x, int y, int z);
void PaintBubble(const KNpc& npc, int x, int y, int z, bool tail);
// What the placing asks of a character (kept apart from its record, which
// is large to read in): its life bar and name drawn, its index, whether it
// is the client's own and whether it has something said to show.
void DrawLines(KNpc& npc, int x, int y, int head, int selected);
int IndexOf(const KNpc& npc);
bool IsClient(const KNpc& npc);
bool Says(const KNpc& npc);
iRepresentShell* Shell();

// What the names pass notes: a character's life bar and name (head: the
// height of its head), the bubble of what it says (z: the height of the
// box's bottom), the label of a ground object (its text in font 12 centred
// at x, at height z; `picture`: where the object is drawn, when known).
// Noting one again in a frame replaces it.
void NoteLines(KNpc& npc, int x, int y, int head, int selected);
void NoteBubble(KNpc& npc, int x, int y, int z);
void NoteGroundLabel(int object, const char* text, uint32_t colour, int x, int y, int z,
                     const Box* picture = nullptr);

}  // namespace overhead
