#include "TypedRowsModel.h"
