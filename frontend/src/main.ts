// The page's entry: one controller, the views mounted on it, then start-up.

import './styles/base.css';
import './styles/states.css';
import './styles/banner.css';
import './styles/views.css';
import './styles/controls.css';
import './styles/list.css';
import './styles/menu.css';
import './styles/settings.css';
import './styles/info.css';
import './styles/icons.css';
import { createController } from './controller';
import { followDrawnParts } from './input-region';
import { mountBanner } from './views/banner';
import { drawStaticIcons } from './views/icons';
import { mountMenus } from './views/context-menus';
import { mountInfo } from './views/info';
import { mountList } from './views/list';
import { mountSettings } from './views/settings';
import { mountTabCycle } from './views/tab-cycle';

drawStaticIcons();
const controller = createController();
mountBanner(controller);
mountSettings(controller);
mountList(controller);
mountMenus(controller);
mountInfo(controller);
mountTabCycle();

followDrawnParts(controller.logError);
void controller.start();
