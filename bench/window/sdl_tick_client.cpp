// The second floor of the animating window: the plainest SDL2 program that
// wakes as often as a lesson's animation, once a tick of the 18.2 Hz clock,
// and has the display show a 16 x 16 rectangle of its window surface each
// time (SDL_UpdateWindowSurfaceRects), sleeping in SDL_WaitEventTimeout in
// between. It draws into the window surface as veludra does (no renderer)
// and ends when its window is closed. Where the xcb tick client is what the
// display needs at the least, this is what an SDL window pays for the same.
#include <SDL.h>

#include <chrono>
#include <cstdint>

int main() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("sdl tick client", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    if (window == nullptr) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return 1;

    using Clock = std::chrono::steady_clock;
    // 86400 s a day over the PC timer's 1573040 ticks.
    constexpr auto tick = std::chrono::nanoseconds(54'925'493);
    auto next = Clock::now() + tick;
    std::uint32_t colour = 0;
    for (;;) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(wait > 0 ? wait : 0)) != 0) {
            do {
                if (event.type == SDL_QUIT) {
                    SDL_DestroyWindow(window);
                    SDL_Quit();
                    return 0;
                }
            } while (SDL_PollEvent(&event) != 0);
        }
        if (Clock::now() < next) continue;
        next += tick;
        colour = (colour + 0x050301) & 0xFFFFFF;
        const SDL_Rect square{312, 232, 16, 16};
        SDL_FillRect(surface, &square, colour);
        SDL_UpdateWindowSurfaceRects(window, &square, 1);
    }
}
