/*
 * Breaks text with control bytes into runs and lines, draws them through a KFont2 and a picture
 * sink, and finds the text position under a point. NextRun does the reading: a call moves the
 * KTextLayout on and gives one run with the controls around it. MeasureLine looks ahead on a copy
 * for the height of the line in units of f. DrawRich lets SkipLines read past the lines to be left
 * out, then measures each line before it takes the runs, since both start from the same layout.
 * HitTest is DrawRich with a point.
 */
#include "RichText.h"

#include "KFont2.h"
#include "engine/IInlinePicEngineSink.h"
#include "engine/KTextLayout.h"
#include "represent/iRepresentShell.h"

namespace richtext {
namespace {

Control Ctl(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0) {
    Control k;
    k.b[0] = a, k.b[1] = b, k.b[2] = c, k.b[3] = d;
    return k;
}

// The picture number is stored low byte first: bytes 0x02 0x01 mean 0x0102. False, for a null sink
// or a negative answer, makes the callers give the picture no width and draw nothing.
bool PicSize(IInlinePicEngineSink* sink, const uint8_t* p, int* w, int* h) {
    if (!sink) return false;
    const uint16_t n = static_cast<uint16_t>(p[0] | (p[1] << 8));
    *w = *h = 0;
    return sink->GetPicSize(n, w, h) >= 0;
}

bool MayNotOpenLine(const KTextLayout& l) {
    const char* p = TGetSecondVisibleCharacterThisLine(l.text, l.position, l.length, l.codePage);
    return p && TIsCharacterNotAlowAtLineHead(p, l.codePage);
}

// The line-end test after a byte: true when the line is full.
bool LineFull(const KTextLayout& l) {
    if (!l.capacity) return false;
    if (l.column >= l.capacity) return true;
    // Near the edge a line ends early when the character after next may not open a line, so that
    // it takes its neighbour down with it. With a capacity of 20 this is asked from column 17 on.
    return l.column != 0 && l.column + 3 >= l.capacity && MayNotOpenLine(l);
}

const uint8_t* Bytes(const KTextLayout& l) { return reinterpret_cast<const uint8_t*>(l.text); }

// A double-byte character of GBK at the cursor (a lead byte with its trail
// byte; a lone lead byte at the end counts as one byte).
bool IsPair(const KTextLayout& l) {
    return l.codePage == plat::CodePage::Gbk && Bytes(l)[l.position] > 0x80 && l.position + 1 < l.length;
}

}  // namespace

// Codes 2 and 4 carry three colour bytes, 3 and 5 close those spans, 6 carries a picture number
// and 10 ends a line; an end of 0xFF is set here for the end of the text. A run holds at most one
// control on each side: the bytes 2 r g b A B 3 give open 2, length 2, end 3. The length returned
// may be 0 while the controls still have to be applied.
int NextRun(KTextLayout& l, int f, Run& run, IInlinePicEngineSink* sink) {
    run = Run{};
    run.start = l.position;
    const int startColumn = l.column;
    const uint8_t* t = Bytes(l);
    while (l.position < l.length) {
        const uint8_t c = t[l.position];
        if (IsPair(l)) {
            const int before = l.column;
            run.length += 2;
            l.SetExact(l.exact + 2);
            if (l.capacity && l.column >= l.capacity) {
                // A character that begins the line stays on it whatever its width.
                if (l.column == l.capacity || l.column == 0 || before == 0) {
                    l.position += 2;
                } else {
                    // The pair does not fit: its width is taken back and the position stays, so
                    // the next run begins with it. With capacity 9 a pair at column 8 would reach
                    // 10 and moves down; with capacity 10 it fits exactly and stays.
                    run.length -= 2;
                    l.column -= 2;
                    l.exact -= 2;
                }
                run.end = Ctl(10);
                break;
            }
            l.position += 2;
        } else if (c == 6) {
            if (l.position + 3 > l.length) {  // cut short: the rest is dropped
                l.position = l.length;
                break;
            }
            run.end = Ctl(6, t[l.position + 1], t[l.position + 2]);
            int w = 0, h = 0;
            if (PicSize(sink, t + l.position + 1, &w, &h)) {
                // Width in columns, two of which make one full character of f pixels: a picture 24
                // wide at f = 16 takes 3.
                const float pw = static_cast<float>(w * 2) / static_cast<float>(f);
                const int before = l.column;
                l.SetExact(l.exact + pw);
                // Like a pair, a picture past the edge waits for the next line unless it begins
                // this one. The end then becomes 10 in place of 6, and the position is not moved.
                if (l.capacity && l.column > l.capacity && l.column != 0 && before != 0) {
                    l.SetExact(l.exact - pw);
                    run.end = Ctl(10);
                    break;
                }
            }
            l.position += 3;
            break;
        } else if (c == 2 || c == 4) {
            if (l.position + 4 > l.length) {
                l.position = l.length;
                break;
            }
            const Control k = Ctl(c, t[l.position + 1], t[l.position + 2], t[l.position + 3]);
            l.position += 4;
            // A control after some text, or after an opening control, ends the run; otherwise it
            // opens it. The position is already past it either way, so the caller must apply both
            // open and end or the control is lost.
            if (l.column > startColumn || run.open.b[0]) {
                run.end = k;
                break;
            }
            run.open = k;
            run.start = l.position;
        } else if (c == 3 || c == 5) {
            l.position += 1;
            if (l.column > startColumn || run.open.b[0]) {
                run.end = Ctl(c);
                break;
            }
            run.open = Ctl(c);
            run.start = l.position;
        } else if (c == 10) {
            run.end = Ctl(10);
            l.position += 1;
            break;
        } else {
            run.length += 1;
            l.column += 1;
            l.exact += 1;
            l.position += 1;
        }
        if (LineFull(l)) {
            run.end = Ctl(10);
            break;
        }
    }
    // The end of the text outranks a line end, so a closing newline gives 0xFF, not 10. A picture
    // that closes the text is still reported as 6, and the next call, with nothing left to read,
    // gives 0xFF. The layout is then back at 0: a caller that does not stop here reads the text
    // again.
    if (l.position >= l.length && run.end.b[0] != 6) {
        run.end = Ctl(0xFF);
        l.position = 0;
        l.column = 0;
        l.exact = 0;
    } else if (run.end.b[0] == 10) {
        l.column = 0;
        l.exact = 0;
    }
    return run.length;
}

// Works on a copy, so the caller's layout stays at the start of the line. The result is rounded
// up: a picture 40 high at f = 16 makes (40 + 15) / 16 = 3 units. Without a sink, or with
// noTallLines set, the line counts as one unit.
int MeasureLine(const KTextLayout& layout, int f, int noTallLines, IInlinePicEngineSink* sink, int* tallestOut) {
    int tallest = f;
    if (sink && !noTallLines) {
        KTextLayout l = layout;
        const uint8_t* t = Bytes(l);
        while (l.position < l.length) {
            const uint8_t c = t[l.position];
            if (IsPair(l)) {
                const int before = l.column;
                l.SetExact(l.exact + 2);
                if (l.capacity && l.column >= l.capacity) break;
                (void)before;
                l.position += 2;
            } else if (c == 6) {
                if (l.position + 3 > l.length) break;
                int w = 0, h = 0;
                if (PicSize(sink, t + l.position + 1, &w, &h)) {
                    l.SetExact(l.exact + static_cast<float>(w * 2) / static_cast<float>(f));
                    if (h > tallest) tallest = h;
                }
                l.position += 3;
            } else if (c == 2 || c == 4) {
                l.position += 4;
            } else if (c == 3 || c == 5) {
                l.position += 1;
            } else if (c == 10) {
                break;
            } else {
                l.column += 1;
                l.exact += 1;
                l.position += 1;
            }
            if (LineFull(l)) break;
        }
    }
    if (tallestOut) *tallestOut = tallest;
    return f > 0 ? (tallest + f - 1) / f : 1;
}

namespace {

// Remembers one earlier value only. Start(1), Start(2), End gives 1 again and a further End leaves
// none; after three Starts, two Ends already leave none.
struct SpanState {
    bool has = false;
    uint32_t cur = 0;
    bool hasPrev = false;
    uint32_t prev = 0;
    void Start(uint32_t v) {
        if (has) hasPrev = true, prev = cur;
        has = true;
        cur = v;
    }
    void End() {
        if (hasPrev) {
            cur = prev;
            hasPrev = false;
        } else {
            has = false;
        }
    }
};

uint32_t Rgb(const Control& k) { return (uint32_t{k.b[1]} << 16) | (uint32_t{k.b[2]} << 8) | k.b[3]; }

struct SkipResult {
    int position = 0;
    SpanState colour, border;
    int partial = 0;
};

// Finds where drawing starts after n line units; position -1 when the text
// ends first.
SkipResult SkipLines(KTextLayout& l, int n, int f, int flag, IInlinePicEngineSink* sink) {
    SkipResult r;
    if (n <= 0) return r;
    bool measure = true;
    int u = 1;
    KTextLayout lineStart = l;
    uint8_t prevEnd = 0;
    while (n > 0) {
        if (measure) {
            u = MeasureLine(l, f, flag, sink, nullptr);
            lineStart = l;
            measure = false;
        }
        Run run;
        NextRun(l, f, run, sink);
        // Skipped text is not drawn, but its colour and border spans may reach into the lines that
        // are, so the controls are still followed, open before end.
        for (const Control* k : {&run.open, &run.end}) {
            switch (k->b[0]) {
                case 2: r.colour.Start(Rgb(*k)); break;
                case 3: r.colour.End(); break;
                case 4: r.border.Start(Rgb(*k)); break;
                case 5: r.border.End(); break;
                case 6: r.border = SpanState{}; break;
                default: break;
            }
        }
        const uint8_t end = run.end.b[0];
        if (end == 0xFF) {
            r.colour = SpanState{};
            r.border = SpanState{};
            if (prevEnd == 6) {
                n -= u;
                if (n < 0) {
                    l = lineStart;
                    r.partial = -n;
                    break;
                }
            }
            // Nothing of the text is left to draw.
            r.position = -1;
            return r;
        }
        if (end == 10) {
            n -= u;
            measure = true;
            // The line has more units than were left to skip, so it is not passed: the layout
            // returns to its start and drawing begins with it.
            if (n < 0) {
                l = lineStart;
                r.partial = -n;
            }
        }
        prevEnd = end;
    }
    r.position = l.position;
    return r;
}

}  // namespace

// Returns the line units drawn, not the lines of text. The early return for f <= 0 also guards the
// divisions by f further down. The layout is moved along and ends at the next line, or at 0 after
// the end of the text.
int DrawRich(KTextLayout& l, KFont2* font, int f, const KRichTextParam& param, IInlinePicEngineSink* sink,
             const int* hitPoint, int* hitOut) {
    if (hitOut) *hitOut = 0;
    if (!font || param.maxLines <= 0 || f <= 0) return 0;
    int penX = param.x, penY = param.y;
    int drawn = 0, half = 0;
    // The two halves of an odd f differ, and half switches between them, so two runs of one byte
    // each still advance a full character: at f = 13, 6 + 7 = 13.
    const int halfAdv[2] = {f / 2, (f + 1) / 2};
    uint32_t curC = param.color, prevC = param.color;
    uint32_t curB = 0xFF000000u, prevB = 0xFF000000u;
    const int flag = param.noTallLines;
    SkipResult s = SkipLines(l, param.skipLines, f, flag, sink);
    // Only the sign of the position matters here; drawing goes on from the layout, which SkipLines
    // has moved.
    if (s.position < 0) return 0;
    if (s.colour.has) prevC = curC, curC = s.colour.cur;
    if (s.border.has) {
        prevB = curB;
        curB = s.border.cur;
        font->SetBorderColor(curB);
    }
    bool first = true;
    int partial = s.partial;
    bool measure = true;
    int u = 1, tallest = f, p = 0;
    int hit = -1;
    const int placement = param.placement;
    auto applyControl = [&](const Control& k) {
        switch (k.b[0]) {
            case 2: prevC = curC, curC = Rgb(k); break;
            case 3: curC = prevC; break;
            case 4:
                prevB = curB, curB = Rgb(k);
                font->SetBorderColor(curB);
                break;
            case 5:
                curB = prevB;
                font->SetBorderColor(curB);
                break;
            default: break;
        }
    };
    // Without a hit on the last line read, the answer is where NextRun left the layout.
    auto finish = [&]() {
        if (hitOut) *hitOut = hit != -1 ? hit : l.position;
    };
    for (;;) {
        if (measure) {
            u = MeasureLine(l, f, flag, sink, &tallest);
            p = first ? partial : 0;
            // Lowers the text's row within a tall line. With f = 16, tallest = 40, u = 3 and p =
            // 0, placement 1 adds 12, placement 2 adds 32 - 12 = 20 and others add 16. A picture
            // centred on that row then spans 0 to 40, 8 to 48 or 4 to 44 of the line's 48 pixels.
            if (u > 1) {
                if (placement == 1) {
                    if (tallest > f) penY += (tallest - f) / 2;
                } else if (placement == 2) {
                    penY += (u - p - 1) * f;
                    if (tallest > f) penY -= (tallest - f) / 2;
                } else {
                    penY += ((u - p - 1) * f) / 2;
                }
            }
            measure = false;
            hit = -1;
        }
        const int q = l.position;
        Run run;
        NextRun(l, f, run, sink);
        applyControl(run.open);
        if (run.length > 0) {
            const int runX = penX;
            font->DrawString(l.text + run.start, run.length, penX, penY, curC, 0);
            penX += f * (run.length / 2);
            if (run.length & 1) {
                penX += halfAdv[half];
                half ^= 1;
            }
            // The first run that reaches the point settles the hit for this line. Adding f / 4
            // rounds to the nearest half character: at f = 16, 20 pixels into the run give (24 *
            // 2) / 16 = 3 bytes.
            if (hitPoint && hit == -1) {
                const int x = hitPoint[0];
                if (x <= runX)
                    hit = q;
                else if (x < penX)
                    hit = q + ((x - runX + f / 4) * 2) / f;
            }
        }
        applyControl(run.end);
        const uint8_t end = run.end.b[0];
        if (end == 6) {
            int w = 0, h = 0;
            if (PicSize(sink, run.end.b + 1, &w, &h)) {
                int y;
                if (partial == 0 || h <= f) {
                    y = penY - (h - f) / 2;
                } else {
                    // Takes the placement's offset back from penY to find the top of the line.
                    int base;
                    if (placement == 1) {
                        base = penY;
                        if (tallest > f) base -= (tallest - f) / 2;
                    } else if (placement == 2) {
                        base = penY - (u - partial - 1) * f;
                        if (tallest > f) base += (tallest - f) / 2;
                    } else {
                        base = penY - ((u - partial - 1) * f) / 2;
                    }
                    const int tt = (u - partial) * f;
                    y = h > tt ? base + (tt - h) : base + static_cast<int>((h - tt) * -1.5);
                }
                const uint16_t number = static_cast<uint16_t>(run.end.b[1] | (run.end.b[2] << 8));
                const int picX = penX;
                if (sink->DrawPic(number, penX, y) >= 0) {
                    penX += w;
                    if (hitPoint && hit == -1 && w > 0) {
                        const int x = hitPoint[0];
                        if (x <= picX)
                            hit = q;
                        else if (x < picX + w)
                            hit = q + (x - picX + w / 2) / w;
                    }
                }
            }
        } else if (end == 10) {
            penY += f;
            penX = param.x;
            // Adds what the offset at the start of the line left over, so the pen has moved u - p
            // units in all. In the example above, placement 1 gives 12 + 16 + 20 = 48, and
            // placement 2 gives 20 + 16 + 12 = 48. A change to one of the two places needs the
            // same in the other.
            if (u > 1) {
                if (placement == 1) {
                    penY += (u - p - 1) * f;
                    if (tallest > f) penY -= (tallest - f) / 2;
                } else if (placement == 2) {
                    if (tallest > f) penY += (tallest - f) / 2;
                } else {
                    penY += ((u - p - 1) * f) / 2;
                }
            }
            drawn += u - p;
            // penY is now the top of the next line; once it is below the point, the line just
            // finished is the one to answer for.
            if (hitPoint && penY > hitPoint[1]) {
                finish();
                return drawn;
            }
            // Tested only between lines, so a tall line can pass the limit: with maxLines 2, a
            // first line of 3 units returns 3.
            if (drawn >= param.maxLines) {
                finish();
                return drawn;
            }
            half = 0;
            first = false;
            partial = 0;
            measure = true;
        } else if (end == 0xFF) {
            break;
        }
    }
    finish();
    // The last line has no line end to count it, so it counts here, if the pen moved at all.
    if (penX > param.x) drawn += u - p;
    return drawn;
}

// Goes through the real drawing calls, so font and sink are used as in DrawRich and the layout is
// moved. A null font gives 0.
int HitTest(KTextLayout& l, int x, int y, KFont2* font, int f, const KRichTextParam& param,
            IInlinePicEngineSink* sink) {
    const int point[2] = {x, y};
    int hit = 0;
    DrawRich(l, font, f, param, sink, point, &hit);
    return hit;
}

}  // namespace richtext
