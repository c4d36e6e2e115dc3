#include "ModelContext.h"
