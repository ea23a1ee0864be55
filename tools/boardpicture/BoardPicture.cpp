// Draws a 280 x 280 light wood texture for the board: straight grain running from top to
// bottom, gently bent by smooth noise, with a few darker growth lines. Deterministic, so
// the committed picture can be redrawn byte for byte.
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int Side = 280;

// Hash of a lattice point to 0..1.
double Lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise: lattice values blended smoothly between neighbours.
double Noise(double x, double y, std::uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - ix), fy = Smooth(y - iy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double Fractal(double x, double y, std::uint32_t seed) {
    double sum = 0, amplitude = 0.5, frequency = 1;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * Noise(x * frequency, y * frequency, seed + octave);
        amplitude /= 2;
        frequency *= 2;
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: boardpicture <output.png>\n");
        return 2;
    }
    QImage image(Side, Side, QImage::Format_RGB32);
    const double light[3] = {232, 196, 128}, dark[3] = {196, 146, 82};
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // Grain: a wave across the board, its phase bent by slow noise along the grain.
            const double bend = 3.0 * Fractal(x / 60.0, y / 200.0, 7);
            const double phase = x / 9.0 + bend;
            double grain = 0.5 + 0.5 * std::sin(phase * 2.0);
            grain = std::pow(grain, 6.0);                               // narrow dark growth lines
            const double fibre = Fractal(x / 2.0, y / 40.0, 31) - 0.5;  // fine streaks
            const double cloud = Fractal(x / 70.0, y / 70.0, 53) - 0.5; // broad shading
            double t = 0.55 * grain + 0.35 * fibre + 0.45 * cloud + 0.2;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            int rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = static_cast<int>(std::lround(light[i] + (dark[i] - light[i]) * t));
            image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
