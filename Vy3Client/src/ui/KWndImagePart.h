// A partly drawn image: the fill of life, mana and experience bars.
#pragma once

#include "ui/KWndWindow.h"

class KWndImagePart : public KWndWindow {
public:
    KWndImagePart();
    int Init(IIniFile* ini, const char* section) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    bool InvalidatesOnChange() const override { return typeid(*this) == typeid(KWndImagePart); }
    // Shows value / maximum of the image in the fill direction.
    void SetPartValue(int value, int maximum);
    const KDrawImagePart& GetPart() const { return m_Part; }
    void SetImage(int type, const char* name);

private:
    KDrawImagePart m_Part;
    int m_nImgWidth;
    int m_nImgHeight;
    int m_nPartType;  // 0 from the left, 1 right, 2 top, 3 bottom
};
