// Checks regions of a screenshot: what a player should see where the layout puts it.
//   shotcheck FILE.png  X Y W H KIND  [X Y W H KIND ...]
// X, Y in pixels from the top-left corner. KIND is one of
//   warm    the region is mostly earth: red above blue, not dark (the mine's cells)
//   dark    the region is mostly the background: low brightness (empty sky around the column)
//   bright  some pixel of the region is near white (a text label)
//   green   the region is mostly grass or leaves: green above red and blue (the surface)
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct Image {
    int width = 0, height = 0;
    unsigned char* pixels = nullptr;  // RGB
    const unsigned char* At(int x, int y) const { return pixels + 3 * (y * width + x); }
};

bool Check(const Image& image, int x0, int y0, int w, int h, const std::string& kind) {
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > image.width || y0 + h > image.height) {
        std::printf("region %d,%d %dx%d lies outside the %dx%d picture\n", x0, y0, w, h, image.width,
                    image.height);
        return false;
    }
    int warm = 0, dark = 0, green = 0, brightest = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* p = image.At(x, y);
            const int luminance = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
            if (p[0] > p[2] + 20 && luminance > 50) ++warm;
            if (luminance < 60) ++dark;
            if (p[1] > p[0] + 10 && p[1] > p[2] + 10) ++green;
            if (luminance > brightest) brightest = luminance;
        }
    }
    const int area = w * h;
    bool ok = false;
    if (kind == "warm")
        ok = warm * 10 >= area * 8;
    else if (kind == "dark")
        ok = dark * 10 >= area * 9;
    else if (kind == "bright")
        ok = brightest >= 200;
    else if (kind == "green")
        ok = green * 10 >= area * 8;
    else {
        std::printf("unknown kind '%s'\n", kind.c_str());
        return false;
    }
    std::printf("%s region %d,%d %dx%d: %s (warm %d%%, dark %d%%, green %d%%, brightest %d)\n",
                ok ? "ok  " : "FAIL", x0, y0, w, h, kind.c_str(), 100 * warm / area, 100 * dark / area,
                100 * green / area, brightest);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 5 != 0) {
        std::fprintf(stderr, "usage: shotcheck FILE.png [X Y W H warm|dark|bright|green]...\n");
        return 2;
    }
    Image image;
    int channels = 0;
    image.pixels = stbi_load(argv[1], &image.width, &image.height, &channels, 3);
    if (image.pixels == nullptr) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 2;
    }
    bool ok = true;
    for (int i = 2; i < argc; i += 5) {
        ok = Check(image, std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atoi(argv[i + 2]),
                   std::atoi(argv[i + 3]), argv[i + 4]) &&
             ok;
    }
    stbi_image_free(image.pixels);
    return ok ? 0 : 1;
}
