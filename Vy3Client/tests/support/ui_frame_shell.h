// A recording shell for the tests of paint keeping: it keeps each frame's
// calls as bytes and repeats a range of the last frame's calls on request,
// as the presentation does, so that a frame painted with keeping can be
// compared, call for call, with one painted whole.
#pragma once

#include <string>
#include <vector>

#include "support/ui_harness.h"

class FrameShell : public UiRecordingShell {
public:
    bool BeginFrame(int, uint32_t) override {
        ++frame;
        current.clear();
        return true;
    }
    void EndFrame() override {
        last = current;
        frames.push_back(current);
    }
    int KeptCallMark(uint32_t* f) override {
        if (f) *f = frame;
        return static_cast<int>(current.size());
    }
    bool RepeatKeptCalls(uint32_t f, int from, int to) override {
        if (f + 1 != frame || from < 0 || to < from || static_cast<size_t>(to) > last.size()) return false;
        current.insert(current.end(), last.begin() + from, last.begin() + to);
        repeatedCalls += to - from;
        return true;
    }
    void DrawBatch(int count, void* records, int kind, int singlePlane) override {
        UiRecordingShell::DrawBatch(count, records, kind, singlePlane);
        const size_t size = RecordSize(kind);
        for (int i = 0; i < count; ++i) {
            std::string r(static_cast<const char*>(records) + size_t(i) * size, size);
            // The store's hints are not part of what is drawn.
            if (kind == DRAW_KIND_IMAGE_PARTS || kind == DRAW_KIND_IMAGES) r.replace(160, 6, 6, '\0');
            current.push_back("batch " + std::to_string(kind) + ":" + r);
        }
    }
    int DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) override {
        current.push_back("rich " + std::to_string(fontId) + " " + std::to_string(param->x) + "," +
                          std::to_string(param->y) + " " + std::to_string(param->color) + " " +
                          std::to_string(param->borderColor) + " " +
                          std::to_string(param->maxLines) + " " + std::to_string(lineWidth) + ":" +
                          std::string(text, size_t(length)));
        return UiRecordingShell::DrawRichText(fontId, param, text, length, lineWidth);
    }
    void DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color, int lineWidth, int z,
                       uint32_t borderColor) override {
        current.push_back("plain " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(color) + " " +
                          std::to_string(borderColor) + ":" + std::string(text));
        UiRecordingShell::DrawPlainText(fontId, text, length, x, y, color, lineWidth, z, borderColor);
    }

    uint32_t frame = 0;
    std::vector<std::string> current, last;
    std::vector<std::vector<std::string>> frames;
    int repeatedCalls = 0;
};
