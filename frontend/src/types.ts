// Records the host sends, exactly as it serialises them.

export type DisplayMode = 'action' | 'bullet' | 'plain' | 'numbered';

export interface TaskItem {
  text: string;
  completed: boolean;
  line_number: number;
  heading_path: string[];
  display_mode: DisplayMode;
}

export interface Section {
  name: string;
  tasks: TaskItem[];
  heading_line: number;
  level: number;
}

export interface TodoDocument {
  title: string;
  description: string;
  sections: Section[];
}

export interface AppStateData {
  current_section: number;
  current_task: number;
  theme: string;
  auto_hide: boolean;
  monitor_index: number;
  expanded: boolean;
  pinned: boolean;
  opacity: number;
  show_counter: boolean;
  autohide_delay: number;
  autoscroll_value: number;
  autoscroll_unit: string;
  banner_position: string;
  banner_width_pct: number;
  font_size: string;
  shortcut_next_task: string;
  edit_task_mode: string;
  recent_files: string[];
}

/** One display, in physical pixels. */
export interface MonitorInfo {
  name: string;
  width: number;
  height: number;
  x: number;
  y: number;
  scale_factor: number;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface UpdateInfo {
  version: string;
  notes?: string;
  pub_date?: string;
}

export type HostEvent =
  | 'file-changed'
  | 'shortcut-next-task'
  | 'shortcut-status'
  | 'app-show'
  | 'app-hide'
  | 'open-file'
  | 'pointer-left';
