// Score-to-grade mapping of the 0–100 planning scale.

const GRADES = [
  [85, 'Excellent'],
  [70, 'Very Good'],
  [55, 'Good'],
  [40, 'Fair'],
  [25, 'Marginal'],
];

/** Grade text of a score (0–100); each bound belongs to the higher grade, below 25 is "Poor". */
export function quality(score) {
  for (const [floor, grade] of GRADES) if (score >= floor) return grade;
  return 'Poor';
}
