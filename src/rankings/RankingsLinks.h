#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/EventManager.h"
#include "engine/Routine.h"
#include "server/ServerRequest.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"

namespace volix::engine {
class Component;
}

namespace volix {

// What the ranking screens need of the shell and of the title's loaders, which they may not
// include: the program installs the real ones, tests may install their own. Each call is safe
// when nothing is behind it.
class RankingsLinks {
public:
    virtual ~RankingsLinks() = default;

    virtual const ui::Atlas* CharacterAtlas(int) { return nullptr; }
    virtual const ui::Atlas* CurrencyAtlas() { return nullptr; }
    virtual const ui::Atlas* TileAtlas(int) { return nullptr; }
    // An object template by its slot name ("PF_WorldRankingItem", ...).
    virtual std::shared_ptr<const ui::Prefab> Template(std::string_view) { return nullptr; }
    virtual void SetLoading(bool) {}

    // The links in use: the installed ones, or ones that do nothing.
    static RankingsLinks& Get();
    static void Install(std::shared_ptr<RankingsLinks> links);
};

namespace rankings {

// One request of the ranking screens: posted without the gate, and on a failure (a failed
// transfer, or a reply that lacks a table or holds a bad value) nothing of it is applied and the
// retry popup's Retry runs `again` after the light indicator's half second; Cancel goes back
// to the title.
void FrameCall(ServerCall& call, std::function<void()> again);

// A row's tap: the press feedback on `tapped` (without the new press animation), then
// USER_PROFILE_OPEN with the row as sender.
engine::Routine ProfileOpen(engine::GameObject* tapped, engine::Component& row);

}  // namespace rankings

}  // namespace volix
