/*
 * Draws each workload once from a fixed scene and saves every frame as a BMP. SaveSnapshotsSDL2
 * works inside RunTextSDL2, which supplies the window, renderer and font, and hands each
 * workload's drawing to Snap. The sprite frames come first, then the textures are freed and the
 * text frames follow. The first failure skips the remaining snapshots, but the clean-up still
 * runs.
 */
#include "sides/sdl2/snapshot.h"

#include "sides/sdl2/alpha_sprites.h"
#include "sides/sdl2/dynamic_text.h"
#include "sides/sdl2/rotating_sprites.h"
#include "sides/sdl2/static_text.h"
#include "sides/shared/workloads.h"

namespace {


// The sprites borrow the textures, so they must not be drawn after the textures are freed. Each
// placement's image must be a valid index into the array.
std::vector<SpriteSDL2> SceneSpritesSDL2(const std::vector<ScenePlacement>& scene, SDL_Texture* const* textures)
{
    std::vector<SpriteSDL2> sprites;
    for (const ScenePlacement& p : scene)
        sprites.push_back(PlaceSpriteSDL2(textures[p.image], static_cast<float>(p.x), static_cast<float>(p.y)));
    return sprites;
}

// Draws one frame, reads it back before it is presented, and saves it.
template <typename DrawWorkload>
bool Snap(SDL_Renderer* renderer, const std::string& directory, Workload workload, DrawWorkload drawWorkload)
{
    if (!DrawFrameSDL2(renderer, drawWorkload))
        return false;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWindowWidth, kWindowHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // A null frame short-circuits here and skips the save below; SDL_FreeSurface accepts null as
    // well.
    bool saved = frame && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame->pixels,
                                               frame->pitch) == 0;
    saved = saved && SDL_SaveBMP(frame, (directory + "/" + kWorkloadNames[workload] + ".bmp").c_str()) == 0;
    SDL_FreeSurface(frame);
    // Presenting comes last because the back buffer's contents are not dependable afterwards.
    PresentSDL2(renderer);
    return saved;
}

}  // namespace

bool SaveSnapshotsSDL2(const std::vector<ScenePlacement>& scene, const std::string& directory, std::string& error)
{
    constexpr int kDrawn = 0;  // a result RunTextSDL2 never gives for a failure
    const int result = RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        SpriteFieldSDL2 field;
        bool drawn = LoadSpriteTexturesSDL2(renderer, field);
        if (drawn) {
            const std::vector<SpriteSDL2> sprites = SceneSpritesSDL2(scene, field.textures);
            drawn = Snap(renderer, directory, kSprites, [&] { return DrawSpritesSDL2(renderer, sprites); }) &&
                    Snap(renderer, directory, kRotatingSprites,
                         [&] { return DrawRotatedSpritesSDL2(renderer, sprites, kSnapshotAngle); });
            // The fade stays on the textures, so they are faded last.
            FadeTexturesSDL2(field.textures);
            // The same sprites serve again, because the fade belongs to the textures they point
            // to.
            drawn = drawn && Snap(renderer, directory, kAlphaSprites, [&] { return DrawSpritesSDL2(renderer, sprites); });
        }
        FreeSpriteTexturesSDL2(field);
        // A null line carries an earlier failure forward, so no text is drawn after a failed
        // sprite frame.
        SDL_Texture* line = drawn ? RenderTextLineSDL2(renderer, font, kStaticLine) : nullptr;
        drawn = line && Snap(renderer, directory, kStaticText, [&] { return DrawStaticLinesSDL2(renderer, line); }) &&
                Snap(renderer, directory, kDynamicText,
                     [&] { return DrawDynamicLinesSDL2(renderer, font, [] { return kSnapshotSeconds; }); });
        if (line)
            SDL_DestroyTexture(line);
        return drawn ? kDrawn : kFailedTest;
    });
    if (result != kDrawn)
        error = std::string("cannot draw the snapshots through SDL2 (") + SDL_GetError() + ")";
    return result == kDrawn;
}
