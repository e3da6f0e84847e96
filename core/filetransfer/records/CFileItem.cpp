#include "filetransfer/records/CFileItem.h"
