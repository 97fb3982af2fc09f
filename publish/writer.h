#pragma once
// The publishing engine: the publish run and its flags, the layout of the
// output folder, the page and frame writers and the site frame.
#include "publish/flags.h"
#include "publish/home.h"
#include "publish/html.h"
#include "publish/info.h"
#include "publish/layout.h"
#include "publish/page.h"
#include "publish/revision.h"
#include "publish/run.h"
#include "publish/seed.h"
#include "publish/tables.h"
#include "publish/toolbar.h"
#include "publish/tree.h"
