// A core file that reaches up into the screen services: the layer check must name it.
#include "core/Rows.h"
#include "services/PopUpManager.h"
