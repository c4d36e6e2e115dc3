#include "FetchDescriptor.h"
