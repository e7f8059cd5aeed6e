// The fixture of the tests of what is drawn over a character: the
// recording shell lent, the information images it knows, the files of the
// information drawing, characters made by index, and where a record drawn
// in the world lies in the picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "npc/KNpc.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "support/WorldFixture.h"

struct DrawLink : KNpcLink {
    int GetClientNpc() override { return client; }
    uint32_t GetMilliseconds() override { return ms; }
    int client = 0;
    uint32_t ms = 10000;
};

inline std::string Tab(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? "\t" : "") + r[i];
        out += "\r\n";
    }
    return out;
}

inline KImageInfo Info(int frames, int width, int height) {
    KImageInfo i{};
    i.frames = int16_t(frames);
    i.width = int16_t(width);
    i.height = int16_t(height);
    i.directions = 1;
    return i;
}

class NpcOverhead : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendRepresentShell();
        g_Modules.mapView = &link;
        for (int s = 1; s <= 3; ++s) represent.images["\\spr\\c" + std::to_string(s) + ".spr"] = Info(4, 6 + s, 8 + s);
        for (const char* piece : {"\\spr\\lt.spr", "\\spr\\rt.spr", "\\spr\\edge.spr"})
            represent.images[piece] = Info(1, 4, 4);
        represent.images["\\spr\\tail.spr"] = Info(1, 10, 6);
        represent.images["\\spr\\ride.spr"] = Info(1, 12, 12);
        represent.images["\\spr\\frame.spr"] = Info(1, 52, 6);
        represent.images["\\spr\\bar.spr"] = Info(3, 48, 4);
        represent.images["\\spr\\digits.spr"] = Info(10, 5, 7);
        represent.images["\\spr\\exceed.spr"] = Info(1, 8, 8);
    }
    void TearDown() override {
        g_SetOverheadScreen(nullptr, 0);
        g_DrawOverheads();  // forgets what a test left noted
        for (int i = 1; i < 6; ++i) g_Npc[i].Reset();
        g_NpcInfoDraw.Clear();
        g_NpcLifeBar = KNpcLifeBarSetting{};
        WorldFixture::TearDown();
    }
    void WriteInfoFiles(const std::string& charRow = "5", const std::string& format = "-%d") {
        auto& f = Folder();
        f.Write("\\Ui\\NpcBoBo.ini",
                "[Actions]\r\n0=\\spr\\ride.spr\r\n1=\\spr\\missing.spr\r\n"
                "[Symbol]\r\nNumberImage=\\spr\\digits.spr\r\nExceedImage=\\spr\\exceed.spr\r\n"
                "[NpcLifeBar_0]\r\nBkgndImage=\\spr\\frame.spr\r\nLifeBarImage=\\spr\\bar.spr\r\nLifeBarPos=2,1\r\n"
                "[ChatImage]\r\nImageLT=\\spr\\lt.spr\r\nImageRT=\\spr\\rt.spr\r\nImageLB=\\spr\\lt.spr\r\n"
                "ImageRB=\\spr\\rt.spr\r\nImageTop=\\spr\\edge.spr\r\nImageBottom=\\spr\\edge.spr\r\n"
                "ImageLeft=\\spr\\edge.spr\r\nImageRight=\\spr\\edge.spr\r\nImageTail=\\spr\\tail.spr\r\n");
        std::vector<std::vector<std::string>> chars = {{"Char", "Image_Size1", "Image_Size2", "Image_Size3"}};
        for (const std::string& c : {std::string("-"), std::string("3"), charRow})
            chars.push_back({c, "\\spr\\c1.spr", "\\spr\\c2.spr", "\\spr\\c3.spr"});
        f.Write("\\settings\\npc\\charimage.txt", Tab(chars));
        f.Write("\\settings\\npc\\flytype.txt",
                Tab({{"FlyTypeId", "StartHeightPercent", "MinDTime", "MaxDTime", "FlyTime", "FlyHeight", "FlashTime",
                      "Size", "Color", "CharFormat"},
                     {"2", "50", "100", "500", "1000", "60", "200", "1", "3", format},
                     {"8", "50", "100", "500", "1000", "60", "200", "1", "3", "%d"},
                     {"7", "0", "0", "0", "100", "0", "0", "3", "0", "%d"}}));
    }
    KNpc& Make(int i, int kind, int level) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_nKind = kind;
        n.SetLevel(level);
        return n;
    }
    // The life-bar settings, and the client character (index 1) at level 30.
    void LoadLifeBarsWithClientAtLevel30() {
        WriteInfoFiles();
        ASSERT_EQ(g_NpcLifeBar.Load(), 1);
        Make(1, kind_player, 30);
        link.client = 1;
    }
    std::vector<KDrawImage> Images() const {
        std::vector<KDrawImage> out;
        for (const auto& b : represent.batches)
            if (b.kind == DRAW_KIND_IMAGES)
                for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawImage>(i));
        return out;
    }
    DrawLink link;
};

// Where a record drawn in the world lies in the picture: a point of the
// ground's y at height z shows at y / 2 less 887/1024 of z (the camera's
// offset left out).
inline int PictureY(int y, int z) { return y / 2 - int((int64_t(z) * 887) >> 10); }
struct Box {
    int left, top, right, bottom;
};
inline bool Meet(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

