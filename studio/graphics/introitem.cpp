#include "studio/graphics/introitem.h"
