"""Writes a realistic stored week of about 12 KB: {"state": {"planner": ..., "templates": []}}."""
import json
import sys

DAYS = ["mandag", "tirsdag", "onsdag", "torsdag", "fredag", "lordag", "sondag"]
TITLES = ["Deep work block", "Morning run", "Inbox zero", "Read 20 pages", "Plan tomorrow",
          "Call with the team", "Stretching", "Write the weekly note"]

tasks = []
n = 0
while len(json.dumps(tasks)) < 12_600:
    day = DAYS[n % 7]
    tasks.append({
        "id": f"task-17650000{n:05d}-k3x{n % 10}",
        "title": TITLES[n % len(TITLES)],
        "taskType": ["deep", "health", "admin", "growth"][n % 4],
        "columnId": day if n % 5 else "todo",
        "order": n,
        "durationMinutes": 30 + 15 * (n % 6),
        "startedAt": 1765000000000 + n * 60000 if n % 3 == 0 else None,
        "endedAt": 1765000900000 + n * 60000 if n % 6 == 0 else None,
    })
    n += 1
week = {
    "state": {
        "planner": {
            "weekKey": "2026-W51",
            "updatedAt": 1765000000000,
            "tasks": tasks,
            "days": {d: {"rating": 4, "completedAt": None} for d in DAYS},
        },
        "templates": [],
    }
}
text = json.dumps(week, separators=(",", ":"))
sys.stdout.write(text)
