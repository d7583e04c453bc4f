// The page's entry: one controller, the views mounted on it, then start-up.

import './styles/base.css';
import './styles/states.css';
import './styles/banner.css';
import './styles/views.css';
import { createController } from './controller';
import { mountBanner } from './views/banner';

const controller = createController();
mountBanner(controller);
// The other views mount here, each registering its hooks with the controller.

void controller.start();
