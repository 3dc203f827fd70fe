// Where a small screen goes in a bigger window: the largest whole scale that fits, centred.
#ifndef WINDOW_FIT_H
#define WINDOW_FIT_H

struct WindowFit {
    int scale; // each screen pixel becomes scale x scale window pixels; at least 1
    int left, top; // where the scaled screen starts; 0 when it does not fit
};

// A screen of w x h in a window of outW x outH (all > 0). A window smaller
// than the screen shows its top-left part at scale 1.
constexpr WindowFit windowFit(int outW, int outH, int w, int h) {
    const int byW = outW / w, byH = outH / h;
    const int k = byW < byH ? (byW > 1 ? byW : 1) : (byH > 1 ? byH : 1);
    const int left = (outW - w * k) / 2, top = (outH - h * k) / 2;
    return {k, left > 0 ? left : 0, top > 0 ? top : 0};
}

#endif
