/*
 * Changes a balance by reading it through SavedBalance, adding with SaturatingAdd and writing the
 * sum back to the store it came from.
 */
#include "src/common/Purse.h"

#include <climits>

#include "engine/Prefs.h"
#include "src/common/Counters.h"
#include "src/common/PrefsSettings.h"

namespace Tarnwick::Purse {

using Key = PrefsSettings::Key;

int Coins() { return SavedBalance(PrefsSettings::GetIntIfLoaded(Key::CoinsCountID)); }

void SetCoins(int value) { PrefsSettings::SetIntIfLoaded(Key::CoinsCountID, SavedBalance(value)); }

void Collect(int amount) { SetCoins(SaturatingAdd(Coins(), amount)); }

// INT_MIN has no positive int counterpart, so negating it would overflow; INT_MAX takes its place.
void Spend(int amount) { SetCoins(SaturatingAdd(Coins(), amount == INT_MIN ? INT_MAX : -amount)); }

int GameCoins() { return SavedBalance(engine::Prefs::GetInt("gamecoins")); }

void AddGameCoins(int amount) { engine::Prefs::SetInt("gamecoins", SaturatingAdd(GameCoins(), amount)); }

}  // namespace Tarnwick::Purse
