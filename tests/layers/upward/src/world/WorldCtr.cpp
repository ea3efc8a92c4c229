// A screen that includes another screen: the layer check must name it.
#include "server/GameDataManager.h"
#include "play/PlayCtr.h"
