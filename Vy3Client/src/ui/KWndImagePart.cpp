/*
 * Shows part of one picture, cut to the share value / maximum. Init reads the fill direction and
 * the picture's name, SetPartValue turns a value into the source rectangle in m_Part, and
 * PaintWindow adds the window's place and hands that record to the shell. SetImage zeroes the
 * known picture size, so the next SetPartValue asks the shell for it again.
 */
#include "ui/KWndImagePart.h"

#include <cstring>

#include "engine/KIniFile.h"
#include "ui/UiServices.h"

KWndImagePart::KWndImagePart() : m_Part{}, m_nImgWidth(0), m_nImgHeight(0), m_nPartType(0) {
    m_Part.alpha = 255;
    m_Part.pos = -1;
    m_Part.type = IMAGE_TYPE_SPRITE;
}

void KWndImagePart::SetImage(int type, const char* name) {
    Invalidate();
    m_Part.type = static_cast<int16_t>(type);
    m_Part.mode = type == IMAGE_TYPE_BITMAP16 ? DRAW_MODE_COPY : DRAW_MODE_ALPHA;
    m_Part.name[0] = 0;
    if (name) std::strncpy(m_Part.name, name, 127);
    m_Part.name[127] = 0;
    m_Part.nameId = 0;
    m_Part.pos = -1;
    m_nImgWidth = m_nImgHeight = 0;
}

int KWndImagePart::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    ini->GetInteger(section, "PartType", 0, &m_nPartType);
    if (m_nPartType < 0 || m_nPartType > 3) m_nPartType = 0;
    int imgType = 0;
    ini->GetInteger(section, "ImgType", 0, &imgType);
    char name[128] = {};
    ini->GetString(section, "Image", "", name, sizeof(name));
    SetImage(imgType == 1 ? IMAGE_TYPE_BITMAP16 : IMAGE_TYPE_SPRITE, name);
    return 1;
}

void KWndImagePart::SetPartValue(int value, int maximum) {
    if (maximum == 0) return;
    PaintWatch watch(this);
    if ((m_nImgWidth == 0 || m_nImgHeight == 0) && m_Part.name[0]) {
        KImageInfo info{};
        iRepresentShell* shell = UiRepresent();
        if (shell && shell->GetImageInfo(m_Part.name, &info, m_Part.type)) {
            m_nImgWidth = info.width;
            m_nImgHeight = info.height;
        }
        // Without a usable size the name is dropped too: PaintWindow then draws no picture, and
        // the shell is not asked again until SetImage gives a name.
        if (m_nImgWidth <= 0 || m_nImgHeight <= 0) {
            m_nImgWidth = m_nImgHeight = 0;
            m_Part.name[0] = 0;
        }
    }
    int w = m_nImgWidth, h = m_nImgHeight;
    if (value >= maximum) {
        m_Part.left = 0, m_Part.top = 0, m_Part.right = w, m_Part.bottom = h;
        return;
    }
    if (value < 0 || maximum < 0) {
        m_Part.left = m_Part.top = m_Part.right = m_Part.bottom = 0;
        return;
    }
    // The 64-bit product cannot overflow: 30 of 120 on a picture 200 wide gives pw = 50.
    int pw = static_cast<int>(static_cast<int64_t>(value) * w / maximum);
    int ph = static_cast<int>(static_cast<int64_t>(value) * h / maximum);
    // With pw = 50 of 200, type 1 keeps columns 150 to 200 and type 0 keeps 0 to 50.
    switch (m_nPartType) {
    case 1: m_Part.left = w - pw, m_Part.top = 0, m_Part.right = w, m_Part.bottom = h; break;
    case 2: m_Part.left = 0, m_Part.top = 0, m_Part.right = w, m_Part.bottom = ph; break;
    case 3: m_Part.left = 0, m_Part.top = h - ph, m_Part.right = w, m_Part.bottom = h; break;
    default: m_Part.left = 0, m_Part.top = 0, m_Part.right = pw, m_Part.bottom = h; break;
    }
}

bool KWndImagePart::PaintState(std::string* out) const {
    // A derived class may draw more than m_Part, so it gets false here and has to describe itself.
    if (typeid(*this) != typeid(KWndImagePart) || !OwnPaintState(out)) return false;
    out->clear();
    AddPaintBytes(out, m_Part);
    return true;
}

void KWndImagePart::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!shell || !m_Part.name[0]) return;
    m_Part.x = m_nAbsoluteLeft;
    m_Part.y = m_nAbsoluteTop;
    shell->DrawBatch(1, &m_Part, DRAW_KIND_IMAGE_PARTS, 1);
}
