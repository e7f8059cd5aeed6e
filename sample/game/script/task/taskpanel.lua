-- The task notebook: the player's tasks, told by the task values the server
-- sets.  Task (1, 1): the old man's wolf (1 once accepted).
TASK_GROUP = 1
TASK_WOLF = 1

-- The list: one line a task the player has taken.
function LoadTaskList(selected)
  if GetTask(TASK_GROUP, TASK_WOLF) > 0 then
    AddTaskNote(0, TASK_WOLF, "Sói hoang quấy phá làng", 1)
  end
end

-- The introduction and the progress of the task chosen.
function LoadTaskIntro(id)
  if id == TASK_WOLF then
    AddTaskNote(1, id, "Lão nhân nhờ diệt con sói hoang đang quấy phá phía đông làng.")
    AddTaskNote(2, id, "Đi về phía đông, diệt Sói hoang rồi quay lại gặp Lão nhân.")
  end
end
