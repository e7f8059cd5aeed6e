// The window-tree root: the top-level windows in three layers, the window
// under the mouse, the keyboard focus, the mouse capture, the modal stack,
// the background window (the world view), the object held on the cursor, the
// cursor set and the UI screen size.  One static object; its operations are
// the free functions WndRoot_*.  Main thread only.
#pragma once

#include <cstdint>

#include "ui/KWndObjectCell.h"
#include "platform/Win32Defs.h"

class KWndWindow;


enum { WND_ROOT_LAYER_COUNT = 3, WND_ROOT_MODAL_DEPTH = 4 };

using WndHeldObjectPainter = void (*)(int x, int y, const KWndObjectCell& object);

int WndRoot_AddWindow(KWndWindow* window, unsigned int layer);
void WndRoot_Reset();
void WndRoot_SetFocus(KWndWindow* window, LPARAM parameter);
KWndWindow* WndRoot_GetFocus();
void WndRoot_SetCapture(KWndWindow* window, int exclusive);
KWndWindow* WndRoot_GetCapture();
void WndRoot_ReleaseCapture(KWndWindow* window);
void WndRoot_SetModal(KWndWindow* window);
void WndRoot_RemoveModal(KWndWindow* window);
// Entry i of the modal stack (0 is the top), or null.
KWndWindow* WndRoot_GetModal(int index);
KWndWindow* WndRoot_GetHover();
void WndRoot_OnWindowDestroyed(KWndWindow* window);
int WndRoot_StartHoldObject(const KWndObjectCell* object, WndHeldObjectPainter painter);
int WndRoot_GetHeldObject(KWndObjectCell* out);
int WndRoot_IsHoldingObject(const KWndObjectCell* object);
void WndRoot_ClearHeldObject();
void WndRoot_SetBackgroundWindow(KWndWindow* window);
void WndRoot_EnableBackgroundInput(bool enable);
void WndRoot_ShowBackgroundWindow(bool show);
void WndRoot_SetScreenSize(int width, int height);
void WndRoot_GetScreenSize(int* width, int* height);
void WndRoot_GetCursorPos(int* x, int* y);
void WndRoot_SetCursorPos(int x, int y);
void WndRoot_ShowCursor(bool show);
void WndRoot_SetCursorShape(int index);
int WndRoot_GetCursorShape();
void WndRoot_SetCursorImage(int index, const char* fileName);
void WndRoot_RestoreCursor();
KWndWindow* WndRoot_HitTopWindow(int x, int y, bool raise);
KWndWindow* WndRoot_FindTarget(int x, int y, KWndWindow* window);
void WndRoot_FrameWalk();
void WndRoot_Paint();
void WndRoot_Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
// The outline of the hovered window (the UI debug command).
void WndRoot_SetDebugOutline(bool on);
// The head window of a layer (its top-level windows follow it), or null.
KWndWindow* WndRoot_GetLayerHead(unsigned int layer);

class KWndCursor;
KWndCursor& WndRoot_Cursor();
