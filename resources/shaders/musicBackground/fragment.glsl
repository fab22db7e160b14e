#version 410 core

// A soft light over the keyboard: a faint base, plus for each of the last 32
// notes a bell of light around its key, as strong as the note is loud now
// (worked out per draw by the geometry stage).
in vec2 fCoords;
flat in vec4 fStrengths[8];
flat in vec4 fCentres[8]; // in bell radii from the box's left edge

uniform float uTransparency;
uniform vec4 uColor;

out vec4 outColor;

const float BellRadius = 0.03; // of the box's width, where the bell ends

void main()
{
	float light = 0.0;
	vec4 x = vec4(fCoords.x / BellRadius);
	for (int i = 0; i < 8; ++i)
	{
		// Four notes at once: (1 - d²)² inside the bell, 0 outside.
		vec4 distance = x - fCentres[i];
		vec4 bell = max(vec4(1.0) - distance * distance, vec4(0.0));
		light += dot(fStrengths[i], bell * bell);
	}
	float rise = 0.4 + 0.6 * fCoords.y; // stronger towards the keys' fronts
	float alpha = uColor.a * (1.0 + 6.0 * min(light, 1.5) * rise);
	outColor = vec4(uColor.rgb, clamp(alpha, 0.0, 1.0) * uTransparency);
}
