#include "PersistentStore.h"
